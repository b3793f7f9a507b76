// The printed page tells the printer once everything it needs has loaded.
(function () {
    'use strict';
    var bridge = null;
    var loaded = false;
    new QWebChannel(qt.webChannelTransport, function (channel) {
        bridge = channel.objects.bridge;
        if (loaded)
            bridge.post('contentLoaded', 'contentLoaded');
    });
    window.quirnelCheckIfComplete = function checkIfComplete() {
        if (document.readyState === 'complete') {
            loaded = true;
            if (bridge)
                bridge.post('contentLoaded', 'contentLoaded');
        } else {
            setTimeout(checkIfComplete, 100);
        }
    };
})();
