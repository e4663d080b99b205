#pragma once

// A document's HTML body shown as its text, with the band that offers to show withheld remote
// pictures ("html-remote-images"). The loaders are kept for the pictures the body asks for:
// its own images through `ownImages`, remote ones only after "이미지 보기" and only with a
// remote loader.

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "html/mail_html.h"

namespace kesto {

class TextBlock;

using HtmlImageLoader = std::function<QCoro::Task<QByteArray>(QString source)>;

struct HtmlBodySettings {
    QString html;
    HtmlImageLoader ownImages;
    std::optional<HtmlImageLoader> remoteImages;
};

class HtmlBodyView : public QWidget {
    Q_OBJECT
public:
    explicit HtmlBodyView(HtmlBodySettings settings, QWidget* parent = nullptr);
    // A new text is parsed again and takes back the choice to show remote pictures.
    void setSettings(HtmlBodySettings settings);
    const HtmlBodySettings& settings() const { return settings_; }
    const MailHtmlViewState& viewState() const { return state_; }
    // The user's "이미지 보기".
    void showRemoteImages();
    // Whether a remote picture may be fetched now.
    bool remoteImagesAllowed() const { return state_.showImages() && settings_.remoteImages.has_value(); }
    QString text() const;

private:
    void refresh();

    HtmlBodySettings settings_;
    MailHtmlViewState state_;
    QWidget* band_;
    TextBlock* body_;
};

}  // namespace kesto
