#pragma once

// The card the main frame shows in place of its pages while the chat session could not start:
// what went wrong, a retry, the reset of the local history for an unreadable database, and
// sign-out.

#include <QWidget>
#include <functional>

#include "link/chat_session.h"

namespace kesto {

class AppButton;
class TextBlock;

inline const QString kChatDataErrorTitle = QStringLiteral("대화 데이터를 열지 못했습니다");
inline const QString kChatDataUnreadableMessage =
    QStringLiteral("저장된 대화 기록을 읽을 수 없습니다. 암호 키가 바뀌었거나 파일이 손상되었을 수 있습니다.");
inline const QString kChatDataRetryLaterMessage = QStringLiteral("잠시 후 다시 시도해 주세요.");
inline const QString kResetChatHistoryQuestion =
    QStringLiteral("이 PC에 저장된 대화 기록을 지우고 서버에서 최근 30일 대화를 다시 받습니다. 계속할까요?");

// Signs the user out (the session's sign-out, which queues the revocation).
using SignOutAction = std::function<void(Container&)>;
extern const Provider<SignOutAction> chatDataSignOutProvider;

class ChatDataErrorCard : public QWidget {
    Q_OBJECT
public:
    ChatDataErrorCard(Container& container, ChatSessionFailure failure, QWidget* parent = nullptr);

    AppButton* retryButton() const { return retry_; }
    AppButton* resetButton() const { return reset_; }  // none unless the database is unreadable
    AppButton* signOutButton() const { return signOut_; }
    QString message() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Container& container_;
    QWidget* iconArea_;
    TextBlock* message_;
    AppButton* retry_;
    AppButton* reset_ = nullptr;
    AppButton* signOut_;
};

// Asks before the local chat history is reset; on "초기화" the failed user's database files are
// deleted and the session start is tried again. `ask` shows the question and answers the choice
// (the shared confirmation dialog when none is given).
using ConfirmQuestion = std::function<QCoro::Task<bool>(QWidget* context, QString question)>;
QCoro::Task<void> confirmResetChatHistory(QWidget* context, Container& container, ConfirmQuestion ask = {});

}  // namespace kesto
