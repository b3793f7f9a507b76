// Presentation of a note's page: pictures, highlighted code, the table of contents, task lists.
(function () {
    'use strict';

    // A long note's many blocks cost the page seconds: those in view are highlighted first, the
    // others as they scroll near it, and all of them before the page is printed.
    function highlightCode() {
        if (typeof hljs === 'undefined')
            return;
        var waiting = Array.prototype.slice.call(document.querySelectorAll('pre code'));
        var done = new Set();
        function highlight(block) {
            if (done.has(block))
                return;
            done.add(block);
            hljs.highlightBlock(block);
        }
        function highlightAll() {
            waiting.forEach(highlight);
        }
        window.addEventListener('beforeprint', highlightAll);
        if (typeof IntersectionObserver === 'undefined' || document.hidden) {
            highlightAll();
            return;
        }
        var observer = new IntersectionObserver(function (entries) {
            entries.forEach(function (entry) {
                if (!entry.isIntersecting)
                    return;
                observer.unobserve(entry.target);
                highlight(entry.target);
            });
        }, { rootMargin: '600px 0px' });
        waiting.forEach(function (block) {
            observer.observe(block);
        });
    }

    // A long note's pictures cost the page as much again: those in view and near it come with
    // the page, the others as they scroll near it, and all of them before the page is printed.
    // Each already has its place in the page, so nothing moves when one comes.
    function showPictures() {
        var waiting = Array.prototype.slice.call(document.querySelectorAll('img[data-src]'));
        var margin = 600;
        function show(image) {
            if (!image.hasAttribute('data-src'))
                return;
            image.src = image.getAttribute('data-src');
            image.removeAttribute('data-src');
        }
        window.addEventListener('beforeprint', function () {
            waiting.forEach(show);
        });
        if (typeof IntersectionObserver === 'undefined' || document.hidden) {
            waiting.forEach(show);
            return;
        }
        var observer = new IntersectionObserver(function (entries) {
            entries.forEach(function (entry) {
                if (!entry.isIntersecting)
                    return;
                observer.unobserve(entry.target);
                show(entry.target);
            });
        }, { rootMargin: margin + 'px 0px' });
        // Those near the view now, before the page counts as loaded.
        var bottom = window.innerHeight + margin;
        waiting.forEach(function (image) {
            var box = image.getBoundingClientRect();
            if (box.bottom >= -margin && box.top <= bottom)
                show(image);
            else
                observer.observe(image);
        });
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
