/*
 * Turns an invoice's payment details into the text of a Czech payment QR code and paints that
 * code. SpaydString() puts the text together: it turns the account into an IBAN and passes the
 * currency, variable symbol and message through the smaller functions, which clean and shorten
 * them. DrawQrCode() encodes any text and knows nothing of payments. No state is shared between
 * the functions.
 */
#include "invoicing/qrpayment.h"

#include "base/bankaccount.h"

#include <QPainter>
#include <QRegularExpression>
#include <QRectF>
#include <QStringList>

#include <qrencode.h>

#include <memory>

QString InvoiceVariableSymbol(const QString &invoiceNumber)
{
    // Only ASCII digits count, because isDigit() also accepts digits of other scripts. Without
    // digits the result is empty; with zeros alone it is "0".
    QString digits;
    for (QChar c : invoiceNumber)
        if (c.isDigit() && c.unicode() < 128)
            digits += c;
    // The leading zeros carry nothing; the last ten digits identify the invoice.
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    // "2024-00001234" gives twelve digits, of which "2400001234" remains.
    return digits.right(10);
}

QString CurrencyCode(const QString &currency)
{
    const QString c = currency.trimmed().toUpper();
    if (c == QStringLiteral("KČ") || c == QLatin1String("KC") || c == QLatin1String("CZK") || c.isEmpty())
        return QStringLiteral("CZK");
    if (c == QLatin1String("EUR") || c == QStringLiteral("€"))
        return QStringLiteral("EUR");
    // Other three-letter codes pass by their form alone and are not looked up in a list; text such
    // as "US$" gives an empty result.
    static const QRegularExpression iso(QStringLiteral("^[A-Z]{3}$"));
    return iso.match(c).hasMatch() ? c : QString();
}

QString SpaydValue(const QString &text, int limit)
{
    // Accents off: decomposed, the combining marks dropped.
    QString plain;
    for (QChar c : text.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            plain += c;
    // An escaped asterisk is added whole or not at all, so the limit never cuts "%2A" apart:
    // "abcd*" with a limit of 5 gives "abcd".
    QString out;
    for (QChar c : plain) {
        const QString piece = c == QLatin1Char('*') ? QStringLiteral("%2A") : QString(c);
        if (out.size() + piece.size() > limit)
            break;
        out += piece;
    }
    return out;
}

QString SpaydMessage(const QString &shopName, const QString &invoiceNumber)
{
    // The tail's length is reserved first: for "20240012" it is 10 characters, which leaves 50 for
    // the name.
    const QString tail = QStringLiteral(", ") + invoiceNumber;
    const QString name = shopName.simplified();
    if (name.isEmpty())
        return SpaydValue(invoiceNumber, 60);
    return SpaydValue(name, 60 - int(tail.size())) + SpaydValue(tail, int(tail.size()));
}

QString SpaydString(const QrPayment &payment)
{
    const QString iban = AccountIban(payment.account);
    const QString cc = CurrencyCode(payment.currency);
    if (iban.isEmpty() || cc.isEmpty())
        return QString();
    QStringList f{QStringLiteral("SPD"), QStringLiteral("1.0"), QStringLiteral("ACC:") + iban};
    // "9999999.99" has exactly ten characters and is kept; a longer, zero or negative amount is
    // left out and the rest of the descriptor still made.
    const QString am = QString::number(payment.amount, 'f', 2);
    if (payment.amount > 0 && am.size() <= 10)
        f << QStringLiteral("AM:") + am;
    f << QStringLiteral("CC:") + cc;
    const QString vs = InvoiceVariableSymbol(payment.variableSymbol);
    if (!vs.isEmpty())
        f << QStringLiteral("X-VS:") + vs;
    if (payment.due.isValid())
        f << QStringLiteral("DT:") + payment.due.toString(QStringLiteral("yyyyMMdd"));
    // A message already escaped by SpaydMessage() passes unchanged, as it has no asterisk left to
    // escape.
    const QString msg = SpaydValue(payment.message, 60);
    if (!msg.isEmpty())
        f << QStringLiteral("MSG:") + msg;
    return f.join(QLatin1Char('*'));
}

bool DrawQrCode(QPainter &p, const QRectF &box, const QString &text)
{
    const QByteArray data = text.toUtf8();
    // Version 0 lets the library pick the smallest symbol that holds the data. The pointer frees
    // the symbol on every return.
    std::unique_ptr<QRcode, void (*)(QRcode *)> code(QRcode_encodeString8bit(data.constData(), 0, QR_ECLEVEL_M),
                                                     QRcode_free);
    if (!code)
        return false;
    const int n = code->width;
    const int quiet = 2;
    // The quiet zone counts on both sides: 33 modules in a box of 124 give 124 / 37, about 3.35
    // per module.
    const double module = std::min(box.width(), box.height()) / (n + 2 * quiet);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(box.topLeft(), QSizeF(module * (n + 2 * quiet), module * (n + 2 * quiet))));
    p.setBrush(Qt::black);
    const double x0 = box.left() + quiet * module, y0 = box.top() + quiet * module;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (code->data[y * n + x] & 1)
                // A hair larger, so neighbouring modules meet without seams.
                p.drawRect(QRectF(x0 + x * module, y0 + y * module, module + 0.02, module + 0.02));
    p.restore();
    return true;
}
