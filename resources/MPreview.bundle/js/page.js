// Presentation of a note's page: pictures, highlighted code, the table of contents, task lists.
(function () {
    'use strict';

    var nearView = 600;

    // Acts on each element once, as it comes within nearView pixels of the view, and on all of
    // them before the page is printed or when it is not shown. With `now`, those near the view
    // already are acted on at once, before the page counts as loaded.
    function whenNearView(elements, act, now) {
        var done = new Set();
        function once(element) {
            if (done.has(element))
                return;
            done.add(element);
            act(element);
        }
        function all() {
            elements.forEach(once);
        }
        window.addEventListener('beforeprint', all);
        if (typeof IntersectionObserver === 'undefined' || document.hidden) {
            all();
            return;
        }
        var observer = new IntersectionObserver(function (entries) {
            entries.forEach(function (entry) {
                if (!entry.isIntersecting)
                    return;
                observer.unobserve(entry.target);
                once(entry.target);
            });
        }, { rootMargin: nearView + 'px 0px' });
        var bottom = window.innerHeight + nearView;
        elements.forEach(function (element) {
            if (now) {
                var box = element.getBoundingClientRect();
                if (box.bottom >= -nearView && box.top <= bottom) {
                    once(element);
                    return;
                }
            }
            observer.observe(element);
        });
    }

    // A long note's many blocks cost the page seconds: those in view are highlighted first, the
    // others as they scroll near it.
    function highlightCode() {
        if (typeof hljs === 'undefined')
            return;
        whenNearView(Array.prototype.slice.call(document.querySelectorAll('pre code')), function (block) {
            hljs.highlightBlock(block);
        }, false);
    }

    // A long note's pictures cost the page as much again: those near the view come with the
    // page, the others as they scroll near it. Each has its place in the page already, so
    // nothing moves when one comes.
    function showPictures() {
        whenNearView(Array.prototype.slice.call(document.querySelectorAll('img[data-src]')), function (image) {
            image.src = image.getAttribute('data-src');
            image.removeAttribute('data-src');
        }, true);
    }

    function headingId(heading, used) {
        if (heading.id)
            return heading.id;
        var base = heading.textContent.trim().toLowerCase()
            .replace(/[^\p{L}\p{N}\s-]/gu, '').replace(/\s+/g, '-') || 'section';
        var id = base;
        for (var n = 1; used[id] || document.getElementById(id); n++)
            id = base + '-' + n;
        used[id] = true;
        heading.id = id;
        return id;
    }

    // The headings as nested lists, each level one list deeper than the one above it.
    function fillTableOfContents() {
        var toc = document.getElementById('toc');
        if (!toc)
            return;
        var root = document.createElement('ul');
        var stack = [{ level: 0, list: root }];
        var used = {};
        document.querySelectorAll('h1, h2, h3, h4, h5, h6').forEach(function (heading) {
            var level = Number(heading.tagName.substring(1));
            while (stack.length > 1 && stack[stack.length - 1].level >= level)
                stack.pop();
            var list = stack[stack.length - 1].list;
            var item = document.createElement('li');
            var link = document.createElement('a');
            link.href = '#' + encodeURIComponent(headingId(heading, used));
            link.textContent = heading.textContent;
            item.appendChild(link);
            list.appendChild(item);
            var sublist = document.createElement('ul');
            item.appendChild(sublist);
            stack.push({ level: level, list: sublist });
        });
        root.querySelectorAll('ul').forEach(function (list) {
            if (!list.firstChild)
                list.remove();
        });
        toc.replaceChildren(root);
    }

    function markTaskLists() {
        document.querySelectorAll('li > input[type="checkbox"]').forEach(function (box) {
            var item = box.parentElement;
            if (item.parentElement && item.parentElement.tagName === 'UL')
                item.parentElement.classList.add('cb');
            if (box.checked)
                item.classList.add('done');
        });
    }

    document.addEventListener('DOMContentLoaded', function () {
        showPictures();
        highlightCode();
        fillTableOfContents();
        markTaskLists();
    });
})();
