#pragma once

#include "core/databasetransfer.h"
#include "core/linksettings.h"

#include <optional>

namespace orl {

// A link.txt line, or the path of a file holding one.
std::optional<LinkSettings> parseEndpoint(const QString &lineOrFile, QString *error);

// One run of the copy between two connection settings. The connections are opened by the thread
// that calls inspect() or run() and closed again before it returns.
class TransferJob
{
public:
    TransferJob(LinkSettings source, LinkSettings target, QString programFolder);

    // What the target holds now; an embedded file that is not there yet holds nothing. Throws
    // UserError when it can't be opened.
    TargetInfo inspectTarget() const;

    // Copies and verifies; throws UserError (or DbError) with the reason, the target unchanged.
    // A source file of an older schema version is brought up to date on a copy, never in place.
    // An embedded target file that is not there is made (and its folder); it stays only when the
    // copy succeeded.
    std::vector<TransferTable> run(bool replace, const std::function<void(const TransferProgress &)> &progress,
                                   const std::function<bool()> &cancelled) const;

private:
    // The embedded target file the run has to make; empty when it is there or not a file.
    QString targetFileToMake() const;

    LinkSettings m_source;
    LinkSettings m_target;
    QString m_programFolder;
};

} // namespace orl
