// Builds data/zipcode-streets.tsv, the street rows of the postal-code table, from Chunghwa Post's
// 3+3 postal-code directory (release 2021-02) and its English street-name list (release 2012-11),
// with the English city and district names of data/zipcode.csv:
//
//   node tools/zipcode/build-streets.mjs <zip33-2021-02.csv> <road-names-en-2012-11.csv> \
//        data/zipcode.csv data/zipcode-streets.tsv
//
// Output: a heading row, then one tab-separated row per street and number range:
// ZIP, CITY, AREA, ROAD, NUM, EROAD. The program takes ECITY and EAREA from data/zipcode.csv by
// city and district when it loads the rows. Needs nothing beyond Node itself.
import { readFileSync, writeFileSync } from 'node:fs';

const [zipFile, roadFile, districtFile, outFile] = process.argv.slice(2);
if (!outFile) {
    console.error('usage: node build-streets.mjs <zip33 csv> <road names csv> <district csv> <output tsv>');
    process.exit(2);
}

const lines = (file) => readFileSync(file, 'utf8').replace(/^\uFEFF/, '').split(/\r?\n/).filter((l) => l !== '');

// The number ranges are padded to line up in print ("單  19號以下", "　 410巷單全"); the padding,
// half- and full-width, carries no meaning.
const unpad = (text) => text.replace(/[\s\u3000]+/g, '');

// The district list shipped before names one district differently; its name is kept, so that
// the table names each district once.
const districtAlias = new Map([['釣魚臺', '釣魚臺列嶼']]);
const districts = new Set();
for (const line of lines(districtFile).slice(1)) {
    const [, city, area] = line.split(',');
    districts.add(`${city}\t${area}`);
}

// English names: the list writes numbered streets with Arabic digits ("仁福2街") where the
// directory has Chinese numerals ("仁福二街"), and its section names are unreliable.
const english = new Map();
for (const line of lines(roadFile)) {
    const m = /^"(.*)","(.*)"$/.exec(line);
    if (!m)
        throw new Error(`unexpected line in ${roadFile}: ${line}`);
    const name = m[2].trim().replace(/,+$/, '').trim();
    if (!english.has(m[1]) && name !== '')
        english.set(m[1], name);
}
const digit = { 一: 1, 二: 2, 三: 3, 四: 4, 五: 5, 六: 6, 七: 7, 八: 8, 九: 9 };
const numeral = (text) => {
    const m = /^([一二三四五六七八九])?(十)?([一二三四五六七八九])?$/.exec(text);
    if (!m || text === '')
        return null;
    if (m[2])
        return (m[1] ? digit[m[1]] : 1) * 10 + (m[3] ? digit[m[3]] : 0);
    return m[1] && !m[3] ? digit[m[1]] : null;
};
const arabic = (road) =>
    road.replace(/(?<=.)([一二三四五六七八九十]{1,3})(?=[路街巷弄段])/g, (all, n) => String(numeral(n) ?? all));
const lookup = (road) => english.get(road) ?? english.get(arabic(road));
const englishRoad = (road) => {
    // A section of a road: "Sec. 1, Bade Rd." as Taiwanese addresses write it.
    const section = /^(.+(?:路|街|大道))([一二三四五六七八九十]+)段$/.exec(road);
    if (section && numeral(section[2]) && lookup(section[1]))
        return `Sec. ${numeral(section[2])}, ${lookup(section[1])}`;
    return lookup(road) ?? '';
};

const out = ['ZIP\tCITY\tAREA\tROAD\tNUM\tEROAD'];
const seen = new Set();
let named = 0;
for (const line of lines(zipFile).slice(1)) {
    const cells = line.split(',');
    if (cells.length !== 5)
        throw new Error(`unexpected line in ${zipFile}: ${line}`);
    const [zip, city, area, road, num] = cells.map((c) => c.trim());
    const district = districtAlias.get(area) ?? area;
    // One zone has only its three-digit code.
    if (!/^\d{3}(\d{3})?$/.test(zip) || !districts.has(`${city}\t${district}`))
        throw new Error(`unknown code or district: ${line}`);
    const row = [zip, city, district, road, unpad(num)];
    const key = row.join('\t');
    if (seen.has(key))
        continue;
    seen.add(key);
    let eroad = englishRoad(road);
    if (eroad.length > 70)
        eroad = '';
    if (eroad)
        ++named;
    if ([...row, eroad].some((v) => /[\t\n]/.test(v)))
        throw new Error(`unexpected text in ${line}`);
    out.push([...row, eroad].join('\t'));
}
writeFileSync(outFile, out.join('\n') + '\n', 'utf8');
console.log(`${out.length - 1} rows written to ${outFile}, ${named} with an English street name`);
