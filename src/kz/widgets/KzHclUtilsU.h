#pragma once

// HTML panels: a page downloaded on a worker thread and shown when it
// arrives, and scrolling a panel to its end. GUI thread only.

#include <QString>
#include <QUrl>

class QTextBrowser;
class QAbstractScrollArea;

class TKzHclPanelUtils {
public:
    TKzHclPanelUtils() = delete;

    // Downloads aUrl on a worker thread and shows the page in aHtmlPanel
    // (the panel's property "CurrentFile" becomes the address). When the
    // download fails the panel shows aErrorPrefixedMsg, the reason in red (in
    // words, HTML-escaped) and aErrorPostfixMsg with every "{{url}}" (any
    // case) replaced by the address. While a download into the panel runs, a
    // second call does nothing; a panel destroyed meanwhile gets nothing.
    static void AsyncDownloadAndShowHtml(const QUrl& aUrl, QTextBrowser* aHtmlPanel,
        const QString& aErrorPrefixedMsg, const QString& aErrorPostfixMsg);
    static bool IsDownloading(const QTextBrowser* aHtmlPanel);
    // Scrolls the panel to the end of its content.
    static void ScrollToBottom(QAbstractScrollArea* aHtPanel);
};
