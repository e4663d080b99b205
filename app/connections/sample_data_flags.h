#pragma once

// Sample data: while the company has not connected its intranet or mail system the server
// serves example numbers, and the screens mark them.

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "core/async_value.h"
#include "core/json.h"
#include "core/state_container.h"
#include "ui/sample_data.h"

namespace kesto {

class ApiClient;
class ChatSession;
class TextBlock;

QString connectedSystemText(ConnectedSystem system);

struct SampleDataFlags {
    bool intranet = false;
    bool mail = false;
    bool operator==(const SampleDataFlags&) const = default;
    bool of(ConnectedSystem system) const { return system == ConnectedSystem::intranet ? intranet : mail; }
    // Only the JSON value true counts; anything else, or a missing key or body, is false.
    static SampleDataFlags fromJson(const Json& body);
};
// GET "/api/connections/sample" for each chat session; released when nothing watches it.
extern const AsyncProvider<SampleDataFlags> sampleDataFlagsProvider;
// The flag of a system in the holder's value: false while loading or after a failure.
bool sampleFlagOf(const AsyncValue<SampleDataFlags>& flags, ConnectedSystem system);


// The bar "예시 데이터입니다 — …" ("sample-banner") while the system's flag is true; else no size.
class SampleDataBanner : public QWidget {
    Q_OBJECT
public:
    SampleDataBanner(Container& container, ConnectedSystem system, QWidget* parent = nullptr);
    bool shown() const { return shown_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setShown(bool shown);
    bool shown_ = false;
    TextBlock* text_;
};

// The banner of a system above a body that takes the rest of the height.
QWidget* withSourceBanner(Container& container, ConnectedSystem system, QWidget* body, QWidget* parent = nullptr);

// The "예시 데이터" pill ("home-sample-chip") with its hover hint.
class SampleDataChip : public QWidget {
    Q_OBJECT
public:
    explicit SampleDataChip(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kesto
