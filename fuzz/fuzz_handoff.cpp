// The SMS hand-off list: any file reads without harm, and recipients written read back the same.
// The input is read as a list, and also as values separated by NUL bytes (name, mobile, text per
// recipient) that are written and read.
#include "core/smshandoff.h"

#include <QByteArrayList>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cstdlib>

namespace {

// Whether the value survives the list's code page; others are not compared.
bool fitsCodePage(const QString &value)
{
    QStringEncoder encoder(orl::kSmsCodec);
    const QByteArray encoded = encoder(value);
    QStringDecoder decoder(orl::kSmsCodec);
    const QString decoded = decoder(encoded);
    return !encoder.hasError() && !decoder.hasError() && decoded == value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    using namespace orl;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    parseHandoff(bytes);

    const QByteArrayList parts = bytes.split('\0');
    QList<HandoffEntry> entries;
    bool comparable = true;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 3) {
        HandoffEntry e{QString::fromUtf8(parts.at(i)), QString::fromUtf8(parts.at(i + 1)),
                       i + 2 < parts.size() ? QString::fromUtf8(parts.at(i + 2)) : QString()};
        comparable = comparable && fitsCodePage(e.name) && fitsCodePage(e.mobile) && fitsCodePage(e.text);
        entries << e;
    }
    const QList<HandoffEntry> back = parseHandoff(handoffBytes(entries));
    if (!comparable)
        return 0;
    // Recipients without a mobile number are left out when read.
    QList<HandoffEntry> expected;
    for (const HandoffEntry &e : entries)
        if (!e.mobile.isEmpty())
            expected << e;
    if (back.size() != expected.size())
        std::abort();
    for (qsizetype i = 0; i < back.size(); ++i)
        if (back[i].name != expected[i].name || back[i].mobile != expected[i].mobile ||
            back[i].text != expected[i].text)
            std::abort();
    return 0;
}
