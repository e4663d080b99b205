#pragma once

#include <QString>
#include <stdexcept>
#include <string>

namespace kesto {

// A holder read in the wrong state (for instance one whose start-up value was never supplied).
class StateError : public std::logic_error {
public:
    explicit StateError(const std::string& what) : std::logic_error(what) {}
};

// Data of the wrong shape: a JSON value of the wrong type, a number out of range.
class FormatError : public std::runtime_error {
public:
    explicit FormatError(const std::string& what) : std::runtime_error(what) {}
    explicit FormatError(const char* what) : std::runtime_error(what) {}
    explicit FormatError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// The text form of any caught exception, for logs and messages.
QString describeException(std::exception_ptr error);

}  // namespace kesto
