// Excel 97-2003 workbooks: the compound file, and the BIFF8 records of its Workbook stream.
#include "compoundfile.h"
#include "sheetinput.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Anything but a compound file goes in one as its Workbook stream, so that mutations of the
    // records themselves get past the container.
    if (!orl::compoundfile::isCompoundFile(bytes)) {
        if (bytes.size() > (1 << 20))
            return 0;
        bytes.append(QByteArray(std::max<qsizetype>(orl::compoundfile::kMiniStreamCutoff - bytes.size(), 0), '\0'));
        bytes = orl::compoundfile::writeSingleStream(QStringLiteral("Workbook"), bytes);
    }
    readFuzzedWorkbook(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()), ".xls");
    return 0;
}
