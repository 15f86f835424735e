// The errors of file calls: the native errno value, its number in the Windows C runtime's numbering (which
// the games' 37 error texts follow), and the system's text in the C locale.
#include <locale.h>

#include <cerrno>
#include <cstring>

#include "files.h"
#include "files_internal.h"

namespace {

struct ErrnoPair {
    int native, runtime;
};

// Where Linux and that runtime disagree: numbers from 35 on, and two errors it reports as others.
constexpr ErrnoPair RENUMBERED[] = {
    {EDEADLK, 36}, {ENAMETOOLONG, 38}, {ENOLCK, 39}, {ENOSYS, 40}, {ENOTEMPTY, 41}, {EILSEQ, 42},
    {ETXTBSY, 13}, {EDQUOT, 28},
};

// The numbers 1 to 34 the two share (15 and 26 mean other things on each side).
bool SharedNumber(int e) { return e >= 1 && e <= 34 && e != 15 && e != 26; }

std::string CLocaleText(int e)
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    if (c == locale_t(0)) return "error " + std::to_string(e);
    return strerror_l(e, c);
}

}  // namespace

int FilesRuntimeErrno(int nativeErrno)
{
    for (const ErrnoPair& pair : RENUMBERED)
        if (pair.native == nativeErrno) return pair.runtime;
    return SharedNumber(nativeErrno) ? nativeErrno : -1;
}

FileError FilesErrorOf(int nativeErrno)
{
    FileError error;
    error.nativeErrno = nativeErrno;
    const int runtime = FilesRuntimeErrno(nativeErrno);
    error.hasRuntimeNumber = runtime >= 0;
    error.runtimeErrno = runtime >= 0 ? runtime : nativeErrno;
    error.text = CLocaleText(nativeErrno);
    return error;
}

int FilesFail(FileError* error, int e)
{
    if (error) *error = FilesErrorOf(e);
    return -1;
}
