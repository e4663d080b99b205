#include <QStringList>

#include "composition/startup.h"

// The symbol the engine resolves in data/app.so.
extern "C" __attribute__((visibility("default"))) int kesto_app_main(int argc, const char* const* argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QString::fromUtf8(argv[i]);
    kesto::appMain(args);
    return 0;
}
