#pragma once

// The home page at "/home": a greeting, a to-do line, four summary cards, the status panel with
// today's ring, recent chats and today's remaining events, with its opening animation.

#include <QAbstractButton>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/state_container.h"
#include "home/home_charts.h"
#include "home/home_opening.h"
#include "home/home_summary.h"

class QBoxLayout;
class QGridLayout;
class QGraphicsOpacityEffect;
class QScrollArea;
class QVBoxLayout;

namespace kesto {

class CountUpNumber;
class RoomListView;
class MotionController;
class Router;
class SampleDataChip;
class Sparkline;
class TextBlock;

// Wide: not a phone-width window and at least 900 pixels for the page.
bool isHomeWide(bool phoneWidth, int pageWidth);

// The greeting as the page head ("home-greeting"), made again when the window regains focus.
class HomeGreeting : public QWidget {
    Q_OBJECT
public:
    explicit HomeGreeting(Container& container, QWidget* parent = nullptr);
    QString text() const { return text_; }

private:
    void refresh();
    Container& container_;
    QString text_;
    QPointer<QWidget> head_;
};

// "확인할 일 N개" or "모두 확인했어요" ("home-todo").
class HomeTodoLine : public QWidget {
    Q_OBJECT
public:
    explicit HomeTodoLine(Container& container, QWidget* parent = nullptr);
    QString text() const;

private:
    TextBlock* text_;
};

// ---- summary cards --------------------------------------------------------------------------

// One card's presentation: icon, count (or "—"), label, optional sparkline and sample chip. The
// whole card is one button for assistive technology.
class HomeSummaryCard : public QAbstractButton {
    Q_OBJECT
public:
    HomeSummaryCard(HomeSummaryKind kind, MotionController* countProgress, QWidget* parent = nullptr);
    HomeSummaryKind kind() const { return kind_; }
    void setData(std::optional<std::int64_t> count, bool sample, std::optional<std::vector<double>> series);
    std::optional<std::int64_t> count() const { return count_; }
    bool sample() const { return sample_; }
    Sparkline* sparkline() const { return spark_; }
    // The content's fade (rising over its first three quarters) and the sparkline's drawing.
    void setContentValue(double t);
    void setSeriesValue(double t);
    QString spokenLabel() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HomeSummaryKind kind_;
    QPointer<MotionController> countProgress_;
    std::optional<std::int64_t> count_;
    bool sample_ = false;
    bool hasSeries_ = false;
    class Icon;
    QWidget* content_;
    class StaggeredEntrance* contentEntrance_;
    QVBoxLayout* column_;
    QWidget* chipSlot_;
    SampleDataChip* chip_ = nullptr;
    QWidget* countSlot_;
    CountUpNumber* number_ = nullptr;
    TextBlock* unknown_ = nullptr;
    Sparkline* spark_ = nullptr;
    double seriesValue_ = 1;
};

// The data-bound card of one kind ("home-quick-" + member name): watches only its sources.
class HomeSummaryTile : public QWidget {
    Q_OBJECT
public:
    HomeSummaryTile(Container& container, HomeSummaryKind kind, MotionController* countProgress, QWidget* parent = nullptr);
    HomeSummaryCard* card() const { return card_; }

private:
    void refresh();
    Container& container_;
    HomeSummaryCard* card_;
};

// ---- lower cards ----------------------------------------------------------------------------

// A card with a 36-high header (title and a text link) above a body.
class HomeSectionCard : public QWidget {
    Q_OBJECT
public:
    HomeSectionCard(const QString& title, const QString& linkLabel, std::function<void()> onLink, const QString& key,
                    QWidget* parent = nullptr);
    void setBody(QWidget* body);
    QWidget* body() const { return body_; }

private:
    QVBoxLayout* column_;
    QPointer<QWidget> body_;
};

// A message line (13, tertiary) with an optional action button.
class HomeMessageRow : public QWidget {
    Q_OBJECT
public:
    HomeMessageRow(const QString& message, const QString& key, QAbstractButton* action = nullptr, QWidget* parent = nullptr);
};

// The kit's 20-pixel progress ring with 12 pixels around it.
class HomeLoadingSpinner : public QWidget {
    Q_OBJECT
public:
    explicit HomeLoadingSpinner(QWidget* parent = nullptr);
};

class HomeRecentChatsCard : public HomeSectionCard {
    Q_OBJECT
public:
    explicit HomeRecentChatsCard(Container& container, QWidget* parent = nullptr);

private:
    void refresh();
    Container& container_;
    // The list shown, kept while there are rooms: a change hands it new rows instead of a new list.
    QPointer<RoomListView> list_;
    std::shared_ptr<QHash<QString, QString>> types_ = std::make_shared<QHash<QString, QString>>();
};

class HomeAgendaCard : public HomeSectionCard {
    Q_OBJECT
public:
    explicit HomeAgendaCard(Container& container, QWidget* parent = nullptr);

private:
    void refresh();
    Container& container_;
};

// The centre text and spoken label of today's ring for (past, total) or none.
struct HomeRingText {
    QString centre;
    double centreSize = 16;
    QString spoken;
    double fraction = 0;
};
HomeRingText homeRingText(std::optional<std::pair<std::int64_t, std::int64_t>> pastAndTotal);

// The gradient panel with the user's status and today's ring ("home-status").
class HomeStatusPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowWidth = 420;
    explicit HomeStatusPanel(Container& container, QWidget* parent = nullptr);
    // The ring's opening value; none: drawn complete.
    void setRingValue(std::optional<double> a);
    HomeProgressRing* ring() const { return ring_; }
    bool stacked() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildRing();
    Container& container_;
    QBoxLayout* layout_;
    QWidget* ringColumn_;
    QVBoxLayout* ringLayout_;
    QPointer<HomeProgressRing> ring_;
    std::optional<double> ringValue_;
};

// ---- the page -------------------------------------------------------------------------------

class HomePage : public QWidget {
    Q_OBJECT
public:
    explicit HomePage(Container& container, QWidget* parent = nullptr);
    ~HomePage() override;

    bool wide() const { return wide_; }
    HomeOpeningKind playing() const { return playing_; }
    std::optional<int> openingId() const { return openingId_; }
    bool deferred() const { return deferred_; }
    MotionController* controller() const { return controller_; }
    const std::array<HomeSummaryTile*, 4>& tiles() const { return tiles_; }
    HomeStatusPanel* statusPanel() const { return status_; }
    QScrollArea* scroll() const { return scroll_; }
    // The entrance wrappers in page order: greeting, to-do, four cards, status, recent, agenda.
    std::vector<StaggeredEntrance*> entrances() const;

    void enter(bool replayFrame = false);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void relayout();
    void firstShown();
    void locationMoved(const QString& location);
    bool isAtHome() const;
    bool blocked() const;
    void applyOpening(HomeOpeningKind kind, bool rebuild = true);
    void finishOpening();
    void applyValues();
    void onOpening(const std::optional<HomeOpening>& opening);
    void requestFor(HomeOpeningTrigger trigger);
    bool tryDeferred(bool replayFrame);
    void replayFrame(const HomeOpening& opening);
    void later(std::function<void()> step);

    Container& container_;
    MotionController* controller_;
    MotionController* countProgress_;
    HomeOpeningKind playing_ = HomeOpeningKind::none;
    std::optional<int> openingId_;
    bool entering_ = false;
    bool firstDependencies_ = true;
    bool deferred_ = false;
    bool atHome_ = false;
    bool wide_ = false;

    QScrollArea* scroll_;
    QWidget* column_;
    QGraphicsOpacityEffect* pageFade_ = nullptr;
    StaggeredEntrance* greeting_;
    StaggeredEntrance* todo_;
    std::array<HomeSummaryTile*, 4> tiles_{};
    std::array<StaggeredEntrance*, 4> tileEntrances_{};
    QWidget* cards_;
    QGridLayout* cardGrid_;
    StaggeredEntrance* statusEntrance_;
    HomeStatusPanel* status_;
    QWidget* sections_;
    QGridLayout* sectionGrid_;
    StaggeredEntrance* recent_;
    StaggeredEntrance* agenda_;
    std::optional<bool> laidOutWide_;
};

// The route's page for "/home".
QWidget* makeHomePage(Container& container);

}  // namespace kesto
