/*
 * Builds a small dialog whose labels take their texts from the current language and whose three
 * link labels react to the mouse. The constructor creates the labels and then calls FormShow,
 * which fills them and stores the web address. Mouse events on the labels pass through
 * eventFilter, which colours a link blue or asks linkFor what to open. Mouse moves that reach the
 * dialog itself turn the links black again.
 */
#include "app/about.h"

#include "base/language.h"
#include "base/programicon.h"
#include "base/settings.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

Tfrm_about::Tfrm_about(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfrm_about"));
    // Without tracking, mouseMoveEvent would run only while a button is held down.
    setMouseTracking(true);
    auto *logo = new QLabel(this);
    logo->setPixmap(ProgramLogo(64));
    auto *title = new QLabel(QStringLiteral("<b style='font-size:16pt'>Kolvex</b>"), this);

    // Each label needs tracking of its own to report moves without a pressed button. All six get
    // the filter; eventFilter picks out the three links by pointer.
    auto mk = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setMouseTracking(true);
        l->installEventFilter(this);
        return l;
    };
    lblWeb = mk("lblWeb");
    lblKontakt = mk("lblKontakt");
    lblAktVerze = mk("lblAktVerze");
    valueAktVerze = mk("valueAktVerze");
    lblMail = mk("lblMail");
    lblMail2 = mk("lblMail2");
    for (QLabel *l : {lblWeb, lblMail, lblMail2})
        l->setCursor(Qt::PointingHandCursor);

    auto *grid = new QGridLayout;
    grid->addWidget(logo, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(title, 0, 1, 1, 2);
    grid->addWidget(lblAktVerze, 1, 1);
    grid->addWidget(valueAktVerze, 1, 2);
    grid->addWidget(lblWeb, 2, 1, 1, 2);
    grid->addWidget(lblKontakt, 3, 1);
    grid->addWidget(lblMail, 3, 2);
    grid->addWidget(lblMail2, 4, 2);
    grid->setColumnStretch(2, 1);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addWidget(ok, 0, Qt::AlignRight);
    setMinimumWidth(360);
    // Must come after the labels exist, since FormShow writes to them all.
    FormShow();
}

void Tfrm_about::FormShow()
{
    const QString s = QStringLiteral("frmAbout");
    setWindowTitle(Tr(s, QStringLiteral("Caption")));
    lblWeb->setText(Tr(s, QStringLiteral("WebTitle")));
    lblKontakt->setText(Tr(s, QStringLiteral("Kontakt")));
    lblAktVerze->setText(Tr(s, QStringLiteral("Verze1")));
    lblMail->setText(Tr(s, QStringLiteral("Mail1")));
    lblMail2->setText(Tr(s, QStringLiteral("Mail2")));
    // The web label shows a title, so its address is kept apart for linkFor.
    m_webUrl = Tr(s, QStringLiteral("STR_WEB_URL"));
    valueAktVerze->setText(Settings.Version);
    colourAll(Qt::black);
}

QUrl Tfrm_about::linkFor(QLabel *label) const
{
    if (label == lblWeb) {
        const QUrl url(m_webUrl);
        const QString scheme = url.scheme().toLower();
        // The address is language text, so only web schemes pass; one with no scheme gives an
        // empty QUrl and the click does nothing.
        return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) ? url : QUrl();
    }
    // The mail labels show the address itself. Without the empty check, "mailto:?Subject=..."
    // would still open a message with no recipient.
    if ((label == lblMail || label == lblMail2) && !label->text().isEmpty())
        return QUrl(QStringLiteral("mailto:") + label->text() + QStringLiteral("?Subject=Kolvex 2007"));
    return {};
}

void Tfrm_about::colourAll(const QColor &c)
{
    for (QLabel *l : {lblWeb, lblMail, lblMail2}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, c);
        l->setPalette(p);
    }
}

bool Tfrm_about::eventFilter(QObject *watched, QEvent *event)
{
    auto *label = qobject_cast<QLabel *>(watched);
    if (label && (label == lblWeb || label == lblMail || label == lblMail2)) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, Qt::blue);
            label->setPalette(p);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const QUrl url = linkFor(label);
            if (url.isValid() && !url.isEmpty())
                QDesktopServices::openUrl(url);
        }
    }
    // Link events are not swallowed here, so the label still receives them.
    return QDialog::eventFilter(watched, event);
}

void Tfrm_about::mouseMoveEvent(QMouseEvent *event)
{
    colourAll(Qt::black);
    QDialog::mouseMoveEvent(event);
}
