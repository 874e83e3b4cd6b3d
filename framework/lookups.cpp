#include "lookups.h"

#include <map>

namespace orl {

namespace {

using Columns = std::vector<GridColumn>;

QStringList fields(const char *names)
{
    return QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

LookupSpec shcus()
{
    LookupSpec s;
    s.name = QStringLiteral("Tshcus");
    s.caption = QStringLiteral("會員查詢");
    s.hint = QStringLiteral("請輸入鍵字查詢,然後在客戶名稱上按滑鼠兩下便可選取");
    s.from = QStringLiteral("custom");
    s.companyColumn = QStringLiteral("comp");
    s.searchColumns = fields("cus_no cus_name cus_tel2 cus_tel1 cus_add cus_att");
    s.orderBy = QStringLiteral("cus_no");
    s.columns = Columns{{QStringLiteral("cus_no"), QStringLiteral("會員編號"), 80},
                        {QStringLiteral("cus_name"), QStringLiteral("會員姓名"), 90},
                        {QStringLiteral("cus_tel1"), QStringLiteral("電話"), 100},
                        {QStringLiteral("cus_tel2"), QStringLiteral("手機"), 100},
                        {QStringLiteral("cus_add"), QStringLiteral("地址"), 220},
                        {QStringLiteral("cus_fax"), QStringLiteral("傳真"), 90},
                        {QStringLiteral("cus_mail"), QStringLiteral("電子郵件"), 160},
                        {QStringLiteral("cus_inv"), QStringLiteral("統一編號"), 80},
                        {QStringLiteral("cus_title"), QStringLiteral("發票抬頭"), 140},
                        {QStringLiteral("cus_job"), QStringLiteral("職業"), 80}};
    s.autoSearch = true;
    s.titleSort = true;
    s.leave = LeaveMode::EmptyList;
    s.emptyPickCloses = false;
    s.handBack = PickKind::Member;
    s.handBackFields = fields("cus_no cus_name cus_tel1 cus_add");
    return s;
}

const std::map<QString, LookupSpec> &specs()
{
    static const std::map<QString, LookupSpec> all = [] {
        std::map<QString, LookupSpec> m;
        for (LookupSpec s : {shcus()})
            m.emplace(s.name, std::move(s));
        return m;
    }();
    return all;
}

} // namespace

const LookupSpec *lookupSpec(const QString &name)
{
    const auto it = specs().find(name);
    return it == specs().end() ? nullptr : &it->second;
}

QStringList lookupNames()
{
    QStringList names;
    for (const auto &[name, spec] : specs())
        names << name;
    return names;
}

#define ORL_LOOKUP_DIALOG_IMPL(Class)                                                                                  \
    Class::Class(QWidget *parent, LookupArgs args)                                                                     \
        : Tsbase(*lookupSpec(QStringLiteral(#Class)), parent, std::move(args))                                         \
    {                                                                                                                  \
    }

ORL_LOOKUP_DIALOG_IMPL(Tshcus)

} // namespace orl
