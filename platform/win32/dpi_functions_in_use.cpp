// The program's own choice of DPI functions: the system's. Alone in its file so
// that a test build can link another (see dpi_functions.h).
#include "platform/win32/dpi_functions.h"

namespace platform::win32 {

const DpiFunctions& dpiFunctions() {
    static const DpiFunctions functions = systemDpiFunctions();
    return functions;
}

}  // namespace platform::win32
