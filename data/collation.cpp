#include "data/collation.h"

#include <array>

namespace {

// The WIN1250 characters of each step of the first comparison, from the
// lowest, each group in the order of the second comparison. Taken from the
// database's own order of every character (and checked by the collation
// test against the database).
const char *const kGroups[] = {
    "\x20", //  
    "\x21", // !
    "\x22", // "
    "\x23", // #
    "\x24", // $
    "\x25", // %
    "\x26", // &
    "\x27", // '
    "\x28", // (
    "\x29", // )
    "\x2A", // *
    "\x2B", // +
    "\x2C", // ,
    "\x2D", // -
    "\x2E", // .
    "\x2F", // /
    "\x30", // 0
    "\x31", // 1
    "\x32", // 2
    "\x33", // 3
    "\x34", // 4
    "\x35", // 5
    "\x36", // 6
    "\x37", // 7
    "\x38", // 8
    "\x39", // 9
    "\x3A", // :
    "\x3B", // ;
    "\x3C", // <
    "\x3D", // =
    "\x3E", // >
    "\x3F", // ?
    "\x40", // @
    "\x61\x41\xE1\xC1\xE2\xC2\xE3\xC3\xB9\xA5\xE4\xC4", // a A á Á â Â ă Ă ą Ą ä Ä
    "\x62\x42", // b B
    "\x63\x43\xE6\xC6\xE7\xC7", // c C ć Ć ç Ç
    "\xE8\xC8", // č Č
    "\x64\x44\xF0\xD0\xEF\xCF", // d D đ Đ ď Ď
    "\x65\x45\xE9\xC9\xEC\xCC\xEA\xCA\xEB\xCB", // e E é É ě Ě ę Ę ë Ë
    "\x66\x46", // f F
    "\x67\x47", // g G
    "\x68\x48", // h H
    nullptr, // ch Ch cH CH: the pair c+h is one letter between h and i
    "\x69\x49\xED\xCD\xEE\xCE", // i I í Í î Î
    "\x6A\x4A", // j J
    "\x6B\x4B", // k K
    "\x6C\x4C\xB3\xA3\xE5\xC5\xBE\xBC", // l L ł Ł ĺ Ĺ ľ Ľ
    "\x6D\x4D", // m M
    "\x6E\x4E\xF1\xD1\xF2\xD2", // n N ń Ń ň Ň
    "\x6F\x4F\xF3\xD3\xF4\xD4\xF6\xD6\xF5\xD5", // o O ó Ó ô Ô ö Ö ő Ő
    "\x70\x50", // p P
    "\x71\x51", // q Q
    "\x72\x52\xE0\xC0", // r R ŕ Ŕ
    "\xF8\xD8", // ř Ř
    "\x73\x53\x9C\x8C\xBA\xAA", // s S ś Ś ş Ş
    "\xDF", // ß (sorted as "ss", see below)
    "\x9A\x8A", // š Š
    "\x74\x54\x9D\x8D\xFE\xDE", // t T ť Ť ţ Ţ
    "\x75\x55\xFA\xDA\xF9\xD9\xFC\xDC\xFB\xDB", // u U ú Ú ů Ů ü Ü ű Ű
    "\x76\x56", // v V
    "\x77\x57", // w W
    "\x78\x58", // x X
    "\x79\x59\xFD\xDD", // y Y ý Ý
    "\x7A\x5A\xBF\xAF\x9F\x8F", // z Z ż Ż ź Ź
    "\x9E\x8E", // ž Ž
    "\x5B", // [
    "\x5C", // backslash
    "\x5D", // ]
    "\x5E", // ^
    "\x5F", // _
    "\x60", // `
    "\x7B", // {
    "\x7C", // |
    "\x7D", // }
    "\x7E", // ~
    "\x7F", // U+007F
    "\x80", // €
    "\x82", // ‚
    "\x84", // „
    "\x85", // …
    "\x86", // †
    "\x87", // ‡
    "\x89", // ‰
    "\x8B", // ‹
    "\x91", // ‘
    "\x92", // ’
    "\x93", // “
    "\x94", // ”
    "\x95", // •
    "\x96", // –
    "\x97", // —
    "\x99", // ™
    "\x9B", // ›
    "\xA0", // U+00A0
    "\xA1", // ˇ
    "\xA2", // ˘
    "\xA4", // ¤
    "\xA6", // ¦
    "\xA7", // §
    "\xA8", // ¨
    "\xA9", // ©
    "\xAB", // «
    "\xAC", // ¬
    "\xAD", // U+00AD
    "\xAE", // ®
    "\xB0", // °
    "\xB1", // ±
    "\xB2", // ˛
    "\xB4", // ´
    "\xB5", // µ
    "\xB6", // ¶
    "\xB7", // ·
    "\xB8", // ¸
    "\xBB", // »
    "\xBD", // ˝
    "\xD7", // ×
    "\xF7", // ÷
    "\xFF", // ˙
};

struct Weight {
    quint8 primary = 0; // 0: not known
    quint8 secondary = 0;
};

struct Table {
    std::array<Weight, 256> byChar{};
    quint8 chPrimary = 0;
    quint8 sPrimary = 0;
    Table()
    {
        quint8 primary = 0;
        for (const char *group : kGroups) {
            ++primary;
            if (!group) {
                chPrimary = primary;
                continue;
            }
            quint8 secondary = 0;
            for (const char *c = group; *c; ++c)
                byChar[quint8(*c)] = {primary, ++secondary};
        }
        sPrimary = byChar[quint8('s')].primary;
    }
};

const Table &table()
{
    static const Table t;
    return t;
}

bool isC(char c) { return c == 'c' || c == 'C'; }
bool isH(char c) { return c == 'h' || c == 'H'; }

} // namespace

bool KnownCollation(const QString &name)
{
    return name.compare(QLatin1String("PXW_CSY"), Qt::CaseInsensitive) == 0;
}

bool CollationKey(QByteArrayView text, QByteArray &key)
{
    const Table &t = table();
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == ' ')
        --n;
    QByteArray primary, secondary;
    primary.reserve(n + 1);
    secondary.reserve(n + 1);
    for (qsizetype i = 0; i < n; ++i) {
        const char c = text[i];
        if (isC(c) && i + 1 < n && isH(text[i + 1])) {
            // ch, Ch, cH, CH in this order.
            primary.append(char(t.chPrimary));
            secondary.append(char(1 + (c == 'C' ? 1 : 0) + (text[i + 1] == 'H' ? 2 : 0)));
            ++i;
            continue;
        }
        if (quint8(c) == 0xDF) {
            // ß: "ss", after every other pair of s forms.
            primary.append(char(t.sPrimary)).append(char(t.sPrimary));
            secondary.append(char(7)).append(char(7));
            continue;
        }
        const Weight w = t.byChar[quint8(c)];
        if (w.primary == 0) {
            key.clear();
            return false;
        }
        primary.append(char(w.primary));
        secondary.append(char(w.secondary));
    }
    // Weights start at 1, so the separator makes a shorter text come first.
    key = primary;
    key.append('\0');
    key.append(secondary);
    return true;
}
