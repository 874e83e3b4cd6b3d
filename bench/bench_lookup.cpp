// Times the member lookup on 100,000 members of one company: a search for a name or telephone
// fragment and filling the dialog, against the raw query with the same statement and values.
#include "benchdata.h"
#include "core/datamodule.h"
#include "core/dataset.h"
#include "core/migrations.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "framework/frmcolordbgrid.h"
#include "framework/lookups.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <functional>

using namespace orl;
using namespace orl::bench;

namespace {

// Every timing in this file is the best of five rounds.
constexpr int kRounds = 5;

// Processor time of the whole process, across all its threads, in milliseconds.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Best of a few rounds, in milliseconds of wall time; *cpu gets the processor time of that round, which a
// machine busy with other work disturbs less.
double best(const std::function<void()> &work, double *cpu = nullptr)
{
    // cpu is written only when a round sets a new fastest wall time. The two figures therefore
    // always describe the same round.
    double out = 1e18;
    for (int i = 0; i < kRounds; ++i) {
        QElapsedTimer t;
        const double c0 = cpuMs();
        t.start();
        work();
        const double wall = t.nsecsElapsed() / 1e6;
        if (wall < out) {
            out = wall;
            if (cpu)
                *cpu = cpuMs() - c0;
        }
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    // offscreen is used only when no platform is set, so a run can still name a real one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return runOnBothBackends(QStringLiteral("orl_bench_lookup"), [&](const QSqlDatabase &db, const char *backend) {
        std::printf("\n== %s ==\n", backend);
        fillMembers(db);
        {
            // Set before the dialog is built and before each search statement, which is given
            // session().company.
            session().company = QStringLiteral("總公司");

            // The dialog's own definition builds each statement, so the raw, engine and dialog
            // timings run the same query with the same values.
            const LookupSpec &definition = *lookupSpec(QStringLiteral("Tshcus"));
            Tshcus dlg;
            dlg.show();
            QTableView *grid = dlg.TfrmColorDBGrid1->DBGrid1;

            struct Case {
                const char *what;
                QString box;
            };
            // Two name fragments, two telephone fragments, one search that finds nothing, and a
            // blank box that lists every member.
            const Case cases[] = {
                {"name fragment \"志明\"", QStringLiteral("志明")},
                {"name fragment \"陳志明4\"", QStringLiteral("陳志明4")},
                {"telephone fragment \"1234\"", QStringLiteral("1234")},
                {"telephone fragment \"0912\"", QStringLiteral("0912")},
                {"nothing found \"查無\"", QStringLiteral("查無")},
                {"blank box (every member)", QString()},
            };
            std::printf("%-30s %7s %16s %16s %16s %7s %9s %7s\n", "search", "rows", "raw ms (cpu)", "dialog ms (cpu)",
                        "painted ms (cpu)", "ratio", "engine ms", "ratio");
            double worstFragment = 0;
            double worstFragmentCpu = 0;
            for (const Case &c : cases) {
                const LookupArgs args;
                // Builds the statement and its bound values for this box text, with default
                // arguments and no prior state.
                const LookupQuery q =
                    lookupSearchQuery(definition, LookupState{args, {}, false}, session().company, c.box, false);
                int rows = 0;
                double rawCpu = 0, searchCpu = 0, paintedCpu = 0;
                std::vector<QVariant> cells;
                const double raw = best(
                    [&] {
                        cells.clear();
                        QSqlQuery query(db);
                        query.setForwardOnly(true);
                        query.prepare(q.sql);
                        for (const QVariant &v : q.values)
                            query.addBindValue(v);
                        if (!query.exec())
                            throw DbError(query.lastError(), q.sql);
                        const int fields = query.record().count();
                        rows = 0;
                        while (query.next()) {
                            for (int i = 0; i < fields; ++i)
                                cells.push_back(query.value(i));
                            ++rows;
                        }
                    },
                    &rawCpu);
                // The engine time is the best of five reads of the same statement and values.
                double engine = 1e18;
                for (int i = 0; i < 5; ++i)
                    engine = std::min(engine, engineQueryMs(db, q.sql, q.values));
                // The operator's search: the box, the button, and the grid asking for its first screen.
                const double search = best(
                    [&] {
                        // Setting the text and then clicking search is what the operator does, so
                        // each round runs the full search path of the dialog.
                        dlg.Edit1->setText(c.box);
                        dlg.BitBtn2Click();
                        const QAbstractItemModel *model = grid->model();
                        // The limit of min(40, rowCount) keeps a short result, such as the zero
                        // rows of the no-match case, from being indexed past its end.
                        for (int r = 0; r < std::min(40, model->rowCount()); ++r)
                            for (int col = 0; col < model->columnCount(); ++col)
                                model->index(r, col).data();
                    },
                    &searchCpu);
                // The same with the dialog painted as the operator sees it.
                const double painted = best(
                    [&] {
                        dlg.Edit1->setText(c.box);
                        dlg.BitBtn2Click();
                        // grab() renders the dialog into a pixmap, which paints every widget even
                        // on the offscreen platform.
                        dlg.grab();
                    },
                    &paintedCpu);
                // rows comes from the last raw round, so a mismatch means the dialog and the raw
                // query disagree on the same statement.
                if (dlg.query()->recordCount() != rows)
                    std::fprintf(stderr, "the dialog lists %d rows, the query %d\n", dlg.query()->recordCount(), rows);
                std::printf("%-30s %7d %7.1f (%6.1f) %7.1f (%6.1f) %7.1f (%6.1f) %6.2fx %9.1f %6.2fx\n", c.what, rows,
                            raw, rawCpu, search, searchCpu, painted, paintedCpu, search / raw, engine, search / engine);
                // The blank box is left out of the target because it lists every member and is not
                // a fragment search.
                if (!c.box.isEmpty()) {
                    worstFragment = std::max(worstFragment, painted);
                    worstFragmentCpu = std::max(worstFragmentCpu, paintedCpu);
                }
            }
            std::printf(
                "\ntarget: a fragment search, dialog filled and painted, under 100 ms: wall %s (worst %.1f ms), "
                "processor %s (worst %.1f ms)\n",
                worstFragment < 100 ? "met" : "not met", worstFragment, worstFragmentCpu < 100 ? "met" : "not met",
                worstFragmentCpu);
        }
    });
}
