// Writes the member workbooks that the import tests read, as Excel 97-2003 (.xls) and Excel 2007+
// (.xlsx) files, with SheetJS Community Edition ("xlsx" 0.18.5, Apache-2.0):
//
//   cd tools/sheets && npm install && node make-fixtures.mjs ../../tests/members/sheets
//
// The generated files are committed; run this again only to change them.
import XLSX from 'xlsx';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';

const outDir = process.argv[2];
if (!outDir) {
    console.error('usage: node make-fixtures.mjs <output folder>');
    process.exit(2);
}
mkdirSync(outDir, { recursive: true });

const headings = ['編號', '姓名', '法名', '連絡地址', '戶籍地址', '電話', '手機', '公司電話', '生日', '身份字號',
    '教育程度', '類別', '性別', '服務單位', '職稱', 'mail'];

// A date cell as a spreadsheet keeps it: a day number shown through a date format.
const day = (y, m, d) => ({ t: 'n', v: (Date.UTC(y, m - 1, d) - Date.UTC(1899, 11, 30)) / 86400000, z: 'yyyy/m/d' });

// One member row under the standard headings; cells not given stay empty.
const member = (fields) => headings.map((h) => fields[h] ?? null);

const book = (sheets) => {
    const wb = XLSX.utils.book_new();
    for (const [name, rows] of sheets)
        XLSX.utils.book_append_sheet(wb, XLSX.utils.aoa_to_sheet(rows, { cellDates: false }), name);
    return wb;
};

const write = (wb, name) => {
    XLSX.writeFile(wb, join(outDir, name + '.xls'), { bookType: 'biff8' });
    XLSX.writeFile(wb, join(outDir, name + '.xlsx'), { bookType: 'xlsx', compression: true });
};

// Three members: small enough that the .xls keeps its workbook in the compound file's mini stream.
write(book([
    ['說明', [['會員名單，請勿更改工作表名稱']]],
    ['custom', [
        headings,
        member({ '編號': 'M001', '姓名': '王小明', '連絡地址': '臺北市中山區一江街21號', '手機': '0912-345-678',
            '生日': day(1990, 5, 17), 'mail': 'ming@example.tw' }),
        member({ '編號': 1002, '姓名': '陳美玲', '電話': '02-2345-6789', '性別': '女', '生日': '1985/12/01' }),
        member({ '編號': 'M003', '姓名': 'Lee, Anna', '法名': '安娜', '職稱': '在職', '類別': '一般' }),
    ]],
]), 'members-small');

// Good rows around every kind of problem the import reports; row 6 is left empty on purpose, so
// the rows after it are numbered as the spreadsheet shows them.
const longAddress = '新北市板橋區文化路一段' + '一二三四五六七八九十'.repeat(19);
write(book([['custom', [
    headings,
    member({ '編號': 'P001', '姓名': '林一', '生日': day(1991, 1, 2) }),
    member({ '編號': 'P002', '姓名': '林二', '連絡地址': longAddress }),
    member({ '編號': 'P003', '姓名': '林三', '生日': '1990/13/01' }),
    member({ '編號': 'P004', '姓名': '林四' }),
    [],
    member({ '編號': 'P001', '姓名': '林一又一次' }),
    member({ '姓名': '沒有編號', '電話': '03-1234567' }),
    member({ '編號': 'A001', '姓名': '已在名單' }),
    member({ '編號': 'P009', '姓名': '林九', '生日': '1999-9-9' }),
]]]), 'members-problems');

// Headings as people type them: blanks around them, letters in other cases, columns in another order.
const odd = [' 姓名', '編號 ', 'MAIL', ' 連絡地址 ', '戶籍地址', '電話', '手機', '公司電話', '生日', '身份字號',
    '教育程度', '類別', '性別', '服務單位', '職稱', '法名'];
write(book([['custom', [
    odd,
    ['張三', 'H001', 'zhang@example.tw', '臺中市西區民生路1號'],
]]]), 'members-headings');

console.log(`fixtures written to ${outDir}`);
