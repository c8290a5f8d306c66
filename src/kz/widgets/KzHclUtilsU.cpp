/*
 * Loads a page on a worker thread and puts it, or an error text built in its place, into a text
 * browser. PanelsLoading holds the panels waiting for a page: a panel enters it before the thread
 * starts and leaves it when the page is shown or the panel is destroyed. The worker uses its own
 * copies of the texts and passes the finished HTML to a queued step, which does the work on the
 * panel.
 */
#include "kz/widgets/KzHclUtilsU.h"

#include "kz/KzThreadUtilsU.h"
#include "kz/KzUtils.h"
#include "kz/rest/KzHttpTransportU.h"
#include "platform/mtExceptions.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QTextBrowser>

namespace {

// The panels with a download running (GUI thread only).
QSet<const QTextBrowser*>& PanelsLoading()
{
    static QSet<const QTextBrowser*> s;
    return s;
}

} // namespace

bool TKzHclPanelUtils::IsDownloading(const QTextBrowser* aHtmlPanel)
{
    return PanelsLoading().contains(aHtmlPanel);
}

void TKzHclPanelUtils::AsyncDownloadAndShowHtml(const QUrl& aUrl, QTextBrowser* aHtmlPanel,
    const QString& aErrorPrefixedMsg, const QString& aErrorPostfixMsg)
{
    if (!aHtmlPanel || PanelsLoading().contains(aHtmlPanel))
        return;
    // Serves only as a value to compare in the set, so it still works in the destroyed handler,
    // where the panel itself is no longer usable.
    const QTextBrowser* key = aHtmlPanel;
    PanelsLoading().insert(key);
    // A panel destroyed before the page arrives leaves the list at once, so
    // a new panel at the same address is not taken for it.
    QObject::connect(aHtmlPanel, &QObject::destroyed, [key] { PanelsLoading().remove(key); });
    QPointer<QTextBrowser> panel(aHtmlPanel);
    KzRunAnonymousThread(
        [panel, key, aUrl, aErrorPrefixedMsg, aErrorPostfixMsg] {
            QString html;
            try {
                html = KzDownloadHtmlPageAsString(aUrl);
            } catch (const std::exception& e) {
                QString postfix = aErrorPostfixMsg;
                postfix.replace(QStringLiteral("{{url}}"), aUrl.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                    Qt::CaseInsensitive);
                // The prefix and postfix go in as HTML; only the reason and the address are
                // escaped. arg() applies to the literal alone, so a "%1" in the prefix stays as it
                // is.
                html = aErrorPrefixedMsg
                    + QStringLiteral("<p style=\"color: red\">%1</p>")
                          .arg(ExceptionMessage(e).toHtmlEscaped())
                    + postfix;
            }
            TKzBaseThread::Queue([panel, key, aUrl, html] {
                // A destroyed panel has already left the set through its destroyed handler.
                if (!panel)
                    return;
                PanelsLoading().remove(key);
                panel->setProperty("CurrentFile", aUrl.toString());
                panel->setHtml(html);
            });
        },
        QStringLiteral("AsyncDownloadAndShowHtml"));
}

void TKzHclPanelUtils::ScrollToBottom(QAbstractScrollArea* aHtPanel)
{
    if (!aHtPanel)
        return;
    QScrollBar* bar = aHtPanel->verticalScrollBar();
    bar->setValue(bar->maximum());
}
