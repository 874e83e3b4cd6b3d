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

    // What the target holds now. Throws UserError when it can't be opened.
    TargetInfo inspectTarget() const;

    // Copies and verifies; throws UserError (or DbError) with the reason, the target unchanged.
    // A source file of an older schema version is brought up to date on a copy, never in place.
    std::vector<TransferTable> run(bool replace, const std::function<void(const TransferProgress &)> &progress,
                                   const std::function<bool()> &cancelled) const;

private:
    LinkSettings m_source;
    LinkSettings m_target;
    QString m_programFolder;
};

} // namespace orl
