// The preview page's side of the app: runs in an isolated world, so the note's own markup
// never reaches the bridge. Posts what the user does in the page.
(function () {
    'use strict';
    if (window.quirnelPreview)
        return;
    window.quirnelPreview = true;

    // Set up by previewChannel.js as the document was made.
    var post = window.quirnelPost;

    function decoded(text) {
        try {
            return decodeURIComponent(text);
        } catch (e) {
            return text;
        }
    }
    function ownText(element) {
        return (element.textContent || '').trim();
    }

    // Elements whose text is exactly this text, innermost first.
    window.getElementsByText = function (text) {
        var wanted = decoded(text).trim();
        var found = [];
        document.body.querySelectorAll('*').forEach(function (element) {
            if (ownText(element) === wanted)
                found.push(element);
        });
        return found.reverse();
    };
    // The heading (else any element) whose text matches, ignoring case.
    window.getElementsByTextContent = function (text) {
        var wanted = decoded(text).trim().toLowerCase();
        var headings = document.querySelectorAll('h1, h2, h3, h4, h5, h6');
        for (var i = 0; i < headings.length; i++)
            if (ownText(headings[i]).toLowerCase() === wanted)
                return headings[i];
        var all = document.body.querySelectorAll('*');
        for (var j = all.length - 1; j >= 0; j--)
            if (ownText(all[j]).toLowerCase() === wanted)
                return all[j];
        return null;
    };

    // Task boxes the app knows the mark of can be clicked; the others stay as drawn.
    document.querySelectorAll('input[type="checkbox"][data-task]').forEach(function (box) {
        box.disabled = false;
    });

    // Code blocks get a copy button.
    document.querySelectorAll('pre > code').forEach(function (code) {
        var pre = code.parentElement;
        var button = document.createElement('button');
        button.className = 'quirnel-copy';
        button.textContent = 'Copy';
        button.setAttribute('style', 'position:absolute;top:4px;right:4px;font-size:11px;opacity:.7;');
        pre.style.position = 'relative';
        button.addEventListener('click', function (event) {
            event.preventDefault();
            event.stopPropagation();
            post('clipboard', code.textContent);
        });
        pre.appendChild(button);
    });

    function isLocal(address) {
        return !/^(https?:|data:|blob:)/i.test(address);
    }

    document.addEventListener('click', function (event) {
        var target = event.target;
        if (!(target instanceof Element))
            return;
        if (target.matches('input[type="checkbox"][data-task]')) {
            var item = target.closest('li');
            if (item)
                item.classList.toggle('done', target.checked);
            post('checkbox', target.getAttribute('data-task'));
            return;
        }
        var link = target.closest('a[href]');
        if (link) {
            // The engine never asks the app about an address inside this page: ask here.
            var href = link.getAttribute('href');
            if (href.charAt(0) === '#') {
                event.preventDefault();
                post('link', link.href);
            }
            return;
        }
        if (target.matches('img.attachment[data-url]')) {
            post('quicklook', encodeURI(target.getAttribute('data-url')));
            return;
        }
        if (target.tagName === 'IMG') {
            var source = target.getAttribute('src') || '';
            if (source && isLocal(source))
                post('open', './' + source);
        }
    }, true);

    document.addEventListener('mouseover', function (event) {
        if (event.target instanceof Element && event.target.closest('a[href]'))
            post('mouse', 'enter');
    });
    document.addEventListener('mouseout', function (event) {
        if (event.target instanceof Element && event.target.closest('a[href]'))
            post('mouse', 'exit');
    });

    document.addEventListener('selectionchange', function () {
        post('newSelectionDetected', String(window.getSelection()));
    });

    // Set up by previewChannel.js, as are the page's scroll state and scrollToSourceLine.
    var sourceLines = window.quirnelSourceLines;

    // A double click edits the text at that place: the block's lines and the clicked word.
    document.addEventListener('dblclick', function (event) {
        var target = event.target instanceof Element ? event.target : event.target.parentElement;
        var block = target ? target.closest('[data-sourcepos]') : null;
        var lines = block ? sourceLines(block) : null;
        if (!lines)
            return;
        var word = String(window.getSelection() || '');
        if (!word.trim() && document.caretRangeFromPoint) {
            var caret = document.caretRangeFromPoint(event.clientX, event.clientY);
            if (caret && caret.startContainer.nodeType === Node.TEXT_NODE) {
                var text = caret.startContainer.nodeValue, start = caret.startOffset, end = start;
                while (start > 0 && /\S/.test(text.charAt(start - 1)))
                    start--;
                while (end < text.length && /\S/.test(text.charAt(end)))
                    end++;
                word = text.slice(start, end);
            }
        }
        post('editHere', { line: lines[0], endLine: lines[1], word: word });
    });

    var scrollTimer = null;
    window.addEventListener('scroll', function () {
        clearTimeout(scrollTimer);
        scrollTimer = setTimeout(function () {
            post('scrollPosition', { x: window.scrollX, y: window.scrollY });
        }, 150);
    });
})();
