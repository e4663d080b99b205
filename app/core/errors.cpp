/*
 * Turns a caught exception into text by rethrowing it and reading what() as UTF-8; a null pointer
 * gives "null".
 */
#include "core/errors.h"

namespace kesto {

QString describeException(std::exception_ptr error) {
    if (!error) return QStringLiteral("null");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

}  // namespace kesto
