#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <optional>

namespace kesto {

// The one log routine: "[context] error", then at most 12 non-blank lines of the stack trace.
// Never throws.
void logError(const QString& context, const QString& error, const std::optional<QString>& stackTrace = std::nullopt) noexcept;
void logError(const QString& context, std::exception_ptr error, const std::optional<QString>& stackTrace = std::nullopt) noexcept;
// An error whose text form is produced on demand (and may itself fail).
void logError(const QString& context, const std::function<QString()>& errorText,
              const std::optional<QString>& stackTrace = std::nullopt) noexcept;

// Background failures the user need not see: one line, a fixed Korean prefix ending in ": ".
void logDebugLine(const QString& prefixWithColon, const QString& error) noexcept;

// Where log text goes (standard output by default); tests capture it.
using LogSink = std::function<void(const QString&)>;
LogSink setLogSink(LogSink sink);

}  // namespace kesto
