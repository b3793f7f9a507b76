// Typesets the page's math with the MathJax 2.7 beside this file (js/mathjax). The page's
// settings block names the inline delimiters; display math is "$$" and "\[ \]".
(function () {
    'use strict';

    var page = window.MathJax || {};
    var inline = (page.tex && page.tex.inlineMath) || [['\\(', '\\)']];
    var here = document.currentScript ? document.currentScript.src : '';
    var folder = here.substring(0, here.lastIndexOf('/') + 1);

    // MathJax 2 takes a plain object in window.MathJax as its settings when it loads.
    window.MathJax = {
        showProcessingMessages: false,
        messageStyle: 'none',
        showMathMenu: false,
        showMathMenuMSIE: false,
        menuSettings: { zoom: 'None', context: 'Browser' },
        tex2jax: {
            inlineMath: inline,
            displayMath: [['$$', '$$'], ['\\[', '\\]']],
            processEscapes: true
        },
        CommonHTML: { linebreaks: { automatic: true } }
    };

    // A page without a single delimiter (TeX, AsciiMath's backquote) or MathML element has
    // nothing to typeset: MathJax is not even loaded. Code is never typeset, so the dollars of
    // a shell block do not count.
    function hasMath() {
        if (document.querySelector('math'))
            return true;
        if (!document.body)
            return false;
        var marks = ['$$', '\\[', '\\begin{', '`'];
        inline.forEach(function (pair) {
            marks.push(pair[0]);
        });
        var skipped = { PRE: true, CODE: true, SCRIPT: true, STYLE: true, TEXTAREA: true };
        var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT, {
            acceptNode: function (node) {
                if (node.nodeType === Node.TEXT_NODE)
                    return NodeFilter.FILTER_ACCEPT;
                return skipped[node.tagName] ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_SKIP;
            }
        });
        for (var node = walker.nextNode(); node; node = walker.nextNode()) {
            var text = node.nodeValue;
            if (marks.some(function (mark) { return text.indexOf(mark) >= 0; }))
                return true;
        }
        return false;
    }

    function typeset() {
        if (!hasMath())
            return;
        var script = document.createElement('script');
        script.src = folder + 'mathjax/MathJax.js?config=TeX-MML-AM_CHTML';
        script.async = true;
        document.head.appendChild(script);
    }

    if (document.readyState === 'loading')
        document.addEventListener('DOMContentLoaded', typeset);
    else
        typeset();
})();
