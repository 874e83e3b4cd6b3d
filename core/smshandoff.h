#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace orl {

// The list the member windows hand to the SMS wizard: "smsquill.txt" in the program folder, one
// line per recipient, "name,mobile," (optionally "text," after them), code page 950, CR LF.
inline constexpr const char *kHandoffFile = "smsquill.txt";
// The code page of the hand-off file and of what the gateway receives. Not "CP950": that table
// turns some characters (恒, 碁) into other bytes.
inline constexpr const char *kSmsCodec = "windows-950";

struct HandoffEntry {
    QString name;
    QString mobile;
    QString text; // empty when the line has no third field
};

// The bytes of the file. A value holding a comma, a quote or a line break is quoted so that it
// reads back as it was: a double quote between single quotes, the rest between double quotes.
// Recipients without a mobile number are not written.
QByteArray handoffBytes(const QList<HandoffEntry> &entries);

// Writes the file completely (a new file replaces the old one only once written) and readable by
// its owner only; false with a message when it can't be written.
bool writeHandoff(const QString &path, const QList<HandoffEntry> &entries, QString *error);

// Reads the lines of a file: fields end at a comma outside quotes, several commas in a row end
// one field, and each field loses its last character (the comma that ends it). A line break
// inside double quotes is part of the value. Lines whose mobile number is empty are left out.
QList<HandoffEntry> parseHandoff(const QByteArray &bytes);

} // namespace orl
