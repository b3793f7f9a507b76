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

    // Where the page stands at a line: the innermost block that holds it, else the first one
    // after it; past the last block, the page's end. The innermost holding block is the last
    // one in the page, so it is looked for from the end: a page still loading at the line it
    // opens at has little past it, and reading every block before it took tens of milliseconds.
    function sourceLineTop(line) {
        var elements = document.querySelectorAll('[data-sourcepos]');
        var after = null, before = false;
        for (var i = elements.length - 1; i >= 0; i--) {
            var lines = sourceLines(elements[i]);
            if (!lines)
                continue;
            if (lines[0] <= line && line <= lines[1])
                return elements[i].getBoundingClientRect().top + window.scrollY;
            if (lines[0] <= line)
                before = true;
            else
                after = elements[i];
        }
        if (!before)
            return 0; // above the first block: the page's header comes first
        return after ? after.getBoundingClientRect().top + window.scrollY : document.documentElement.scrollHeight;
    }
    window.scrollToSourceLine = function (line) {
        window.scrollTo(window.scrollX, sourceLineTop(line));
    };

    function positioned(parent) {
        return Array.prototype.filter.call(parent.children, function (child) {
            return child.hasAttribute('data-sourcepos') || child.querySelector('[data-sourcepos]');
        });
    }

    // The line of the first block that reaches below the top of the view, innermost first, so a
    // long list answers the item at the top, not the list's first line.
    window.previewSourceLineAfterScrolling = function () {
        layOutFully();
        var line = null;
        var level = document.body ? positioned(document.body) : [];
        while (level.length) {
            var reaching = null;
            for (var i = 0; i < level.length; i++) {
                if (level[i].getBoundingClientRect().bottom > 0) {
                    reaching = level[i];
                    break;
                }
            }
            if (!reaching)
                break;
            var lines = sourceLines(reaching);
            if (lines)
                line = lines[0];
            level = positioned(reaching);
        }
        return line;
    };

    window.restorePreviewScrollPosition = function (x, y) {
        window.scrollTo(x, y);
    };

    // Whether the part parsed so far places the line as the whole page will: a block of the
    // body that begins after it has come, so every block holding it is complete.
    function parsedPast(line) {
        if (document.readyState !== 'loading')
            return true;
        for (var element = document.body && document.body.lastElementChild; element;
            element = element.previousElementSibling) {
            var lines = sourceLines(element);
            if (lines)
                return lines[0] > line;
        }
        return false;
    }

    // A long page's first screen is drawn long before its end is laid out: the app may show it
    // then, at the line it opens at (set by the app for this page), as the load will place it.
    // Further down, once that place has been parsed and reaches a screen below, so the page can
    // stand there. Whether it can be shown now, placed there if so.
    var placedAt = null; // where the page was placed before its load, if it was
    function placed() {
        var line = window.quirnelOpensAt;
        // A loaded page is placed by the app, and may have been moved since.
        if (typeof line !== 'number' || document.readyState === 'complete')
            return true;
        if (!parsedPast(line))
            return false;
        var top = sourceLineTop(line);
        var reach = document.documentElement.scrollHeight - window.innerHeight;
        if (top > reach + 1 && document.readyState === 'loading')
            return false;
        window.scrollTo(window.scrollX, top);
        placedAt = window.scrollY;
        return true;
    }

    // Laying out a long page down to the line it opens at took most of a second: until it has
    // been shown there, blocks out of view are not laid out and stand at a guessed height. Then
    // the whole page is laid out and put back at the line (unless it was moved meanwhile),
    // before its own scripts look at it or the app asks where it stands.
    var lazyLayout = null;
    window.quirnelOpening = function () {
        if (lazyLayout || typeof window.quirnelOpensAt !== 'number' || document.readyState !== 'loading')
            return;
        lazyLayout = new CSSStyleSheet();
        lazyLayout.replaceSync('body > * { content-visibility: auto; contain-intrinsic-size: auto 4em; }');
        document.adoptedStyleSheets = document.adoptedStyleSheets.concat([lazyLayout]);
    };
    function layOutFully() {
        if (!lazyLayout)
            return;
        var unmoved = placedAt !== null && Math.abs(window.scrollY - placedAt) < 1;
        var sheet = lazyLayout;
        lazyLayout = null;
        document.adoptedStyleSheets = document.adoptedStyleSheets.filter(function (each) { return each !== sheet; });
        if (unmoved) {
            window.scrollToSourceLine(window.quirnelOpensAt);
            placedAt = window.scrollY;
        }
    }
    // Before the DOMContentLoaded handlers.
    document.addEventListener('readystatechange', layOutFully);

    // After the load: at the line, unless the page shown before has been moved since, by the
    // user, a find or a link, or kept in place while something above it grew.
    window.quirnelPlaceAt = function (line) {
        if (placedAt === null || Math.abs(window.scrollY - placedAt) < 1)
            window.scrollToSourceLine(line);
    };

    // Whether the frame after this animation frame draws the body: something of it has been
    // parsed, and no style sheet it waits for is still loading.
    function bodyDrawn() {
        if (!document.body || !document.body.firstElementChild)
            return false;
        var links = document.querySelectorAll('link[rel~="stylesheet"]');
        for (var i = 0; i < links.length; i++)
            if (!links[i].sheet)
                return false;
        return true;
    }

    // The paint's own report is a task the parser holds back until the page's end is parsed,
    // a second on a long page: a frame draws what its animation callback left, so the page is
    // told shown at the callback after one that found it drawable, placed and with no font
    // still loading (code would be drawn blank). Looked for at every frame until the load (a
    // page with nothing to draw never paints, and asks for no frames once loaded).
    var placedNow = false;
    var readyBefore = false;
    function whenPainted() {
        var fontsLoaded = !document.fonts || document.fonts.status === 'loaded';
        if (readyBefore && fontsLoaded) {
            window.quirnelPost('firstPaint', true);
            setTimeout(layOutFully, 0);
            return;
        }
        if (!placedNow)
            placedNow = bodyDrawn() && placed();
        readyBefore = placedNow && fontsLoaded;
        if (placedNow || document.readyState !== 'complete')
            requestAnimationFrame(whenPainted);
    }
    requestAnimationFrame(whenPainted);
    window.quirnelOpening();
})();
