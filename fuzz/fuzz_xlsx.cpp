// Excel 2007+ workbooks: the zip, its XML parts and the sheet they describe.
#include "sheetinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    readFuzzedWorkbook(data, size, ".xlsx");
    return 0;
}
