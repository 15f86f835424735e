// Loading the game's error-text file through the whole-file loader.
#include "resource/error_text_file.h"

#include "core/errors.h"
#include "resource/loader.h"

int LoadErrorTexts()
{
    FileRecord record;
    if (LoadWholeFile(&record, "ovbin\\ove.obn", 1, 1) != 0) return -1;
    return ParseErrorTexts(std::move(record.data));
}
