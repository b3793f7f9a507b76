// What the preview page needs before its end has been parsed, set up as its document is made:
// its way to the app and its source lines. Runs in the same isolated world as preview.js.
(function () {
    'use strict';
    if (window.quirnelPost)
        return;

    var bridge = null;
    var waiting = [];
    window.quirnelPost = function (name, body) {
        if (bridge)
            bridge.post(name, body);
        else
            waiting.push([name, body]);
    };
    new QWebChannel(qt.webChannelTransport, function (channel) {
        bridge = channel.objects.bridge;
        waiting.forEach(function (message) { bridge.post(message[0], message[1]); });
        waiting = [];
    });

    // Source lines: every block of the page carries "data-sourcepos" ("3:1-5:10"), lines of the
    // Markdown the page was rendered from.
    function sourceLines(element) {
        var match = /^(\d+):\d+-(\d+):\d+$/.exec(element.getAttribute('data-sourcepos') || '');
        return match ? [parseInt(match[1], 10), parseInt(match[2], 10)] : null;
    }
    window.quirnelSourceLines = sourceLines;

    // The innermost block that holds the line, else the first one after it; past the last
    // block, the page's end.
    window.scrollToSourceLine = function (line) {
        var holding = null, after = null, before = false;
        document.querySelectorAll('[data-sourcepos]').forEach(function (element) {
            var lines = sourceLines(element);
            if (!lines)
                return;
            if (lines[0] <= line)
                before = true;
            if (lines[0] <= line && line <= lines[1])
                holding = element;
            else if (lines[0] > line && !after)
                after = element;
        });
        var target = holding || after;
        var top;
        if (!holding && !before)
            top = 0; // above the first block: the page's header comes first
        else
            top = target ? target.getBoundingClientRect().top + window.scrollY : document.documentElement.scrollHeight;
        window.scrollTo(window.scrollX, top);
    };

    // A long page's first screen is drawn long before its end is laid out: the app may show it
    // then, at the line it opens at (set by the app for this page), as the load will place it.
    // Told a frame later, so the first paint has reached the screen.
    if (typeof PerformanceObserver === 'function') {
        var told = false;
        var observer = new PerformanceObserver(function (list) {
            list.getEntries().forEach(function (entry) {
                if (told || entry.name !== 'first-contentful-paint')
                    return;
                told = true;
                observer.disconnect();
                if (typeof window.quirnelOpensAt === 'number')
                    window.scrollToSourceLine(window.quirnelOpensAt);
                requestAnimationFrame(function () { window.quirnelPost('firstPaint', entry.startTime); });
            });
        });
        try {
            observer.observe({ type: 'paint', buffered: true });
        } catch (e) {
            // Without paint entries the app waits for the load.
        }
    }
})();
