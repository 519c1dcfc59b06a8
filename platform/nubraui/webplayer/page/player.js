// The web player's page: one Ruffle player element filling the page, driven
// by the host through the functions of `kesto`, reporting to the host
// through the channel's "bridge" object: ready, the movie's metadata, its
// first frame, traces, fscommands, errors.
"use strict";

(function () {
    // Ruffle fetches its own files; this page's scheme is answered by the
    // host, which the fetch API of this engine does not reach: requests of
    // the page's own scheme go through XMLHttpRequest instead.
    const nativeFetch = window.fetch.bind(window);
    window.fetch = function (input, init) {
        const url = typeof input === "string" ? input : (input && input.url) || String(input);
        if (!url.startsWith("kesto:"))
            return nativeFetch(input, init);
        return new Promise((resolve, reject) => {
            const request = new XMLHttpRequest();
            request.open("GET", url);
            request.responseType = "arraybuffer";
            request.onload = () => {
                if (request.status !== 0 && request.status !== 200) {
                    reject(new TypeError("failed to fetch " + url));
                    return;
                }
                const type = request.getResponseHeader("Content-Type") || "application/octet-stream";
                resolve(new Response(request.response, { status: 200, headers: { "Content-Type": type } }));
            };
            request.onerror = () => reject(new TypeError("failed to fetch " + url));
            request.send();
        });
    };
})();

// A script of the movie that fails and catches nothing: the player writes
// one ERROR line of its log ("%cERROR%c <where>%c <message>" and the three
// styles), its message naming what ran and then the error with its stack.
const kUncaughtError =
    /^(?:Error running AVM[12] [^:\n]*|Error dispatching event "[^"\n]*" to handler|Error in AVM2 [^:\n]*|Uncaught AVM1 error|Unhandled AVM1 error[^:\n]*): ([\s\S]+)$/;

function uncaughtErrorOf(args) {
    const line = typeof args[0] === "string" ? /^%cERROR%c [^%\n]*%c ([\s\S]*)$/.exec(args[0]) : null;
    const error = line ? kUncaughtError.exec(line[1]) : null;
    return error ? error[1] : null;
}

// Once Ruffle's script (after this one) has run.
document.addEventListener("DOMContentLoaded", function () {
    let bridge = null;
    let player = null;
    let loadCount = 0;
    // The host's number of the movie shown, which every message names, and
    // the key its dialog calls carry (none before the host gave one).
    let movie = 0;
    let dialogKey = "";

    const config = {
        autoplay: "off",
        unmuteOverlay: "hidden",
        splashScreen: false,
        letterbox: "on",
        allowScriptAccess: true,
        allowNetworking: "all",
        openUrlMode: "deny",
        logLevel: "error",
        warnOnUnsupportedContent: false,
        showSwfDownload: false,
        contextMenu: "on",
        polyfills: false,
        publicPath: "kesto://player/ruffle/",
        backgroundColor: null,
        menu: true,
    };

    function afterFrames(count, then) {
        if (count <= 0) {
            then();
            return;
        }
        requestAnimationFrame(() => afterFrames(count - 1, then));
    }

    function ensurePlayer() {
        if (player)
            return player;
        window.RufflePlayer = window.RufflePlayer || {};
        window.RufflePlayer.config = config;
        const element = window.RufflePlayer.newest().createPlayer();
        player = element;
        document.body.appendChild(element);
        element.ruffle().addFSCommandHandler((command, args) => {
            if (element === player)
                bridge.fscommand(movie, String(command), String(args));
        });
        // A player that gives up shows its panic screen: that is the error
        // (of the movie shown, not of a player replaced since).
        new MutationObserver(() => {
            const title = element.shadowRoot && element.shadowRoot.getElementById("panic-title");
            if (title && !element.kestoPanicked && element === player) {
                element.kestoPanicked = true;
                bridge.error(movie, "The movie stopped the player: " + title.textContent);
            }
        }).observe(element.shadowRoot, { childList: true, subtree: true });
        return element;
    }

    // The movie's core items of the player's menu, in order; Ruffle's own
    // items follow them.
    function menuItems() {
        player.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: 1, clientY: 1 }));
        return Array.from(player.shadowRoot.querySelectorAll("#context-menu li.menu-item"));
    }

    function hideMenu() {
        document.documentElement.dispatchEvent(new MouseEvent("click", { bubbles: true }));
        document.documentElement.dispatchEvent(new PointerEvent("pointerup", { bubbles: true }));
    }

    // Chooses the item at `position` when its caption is `caption` (the
    // menu's en-US captions), else the first item of that caption; false
    // when there is none or it is disabled.
    function choose(position, caption) {
        const items = menuItems();
        let item = items[position];
        if (!item || item.getAttribute("data-text") !== caption)
            item = items.find((each) => each.getAttribute("data-text") === caption);
        if (!item || item.classList.contains("disabled")) {
            hideMenu();
            return false;
        }
        item.click();
        return true;
    }

    // The host's calls into the movie ("invoke" requests): each waits until
    // the movie it was meant for has started, then calls the function the
    // movie offers (ExternalInterface.addCallback) under that name.
    let pendingCalls = [];
    function argumentOf(node, depth) {
        if (depth > 32)
            return null;
        switch (node.nodeName) {
        case "string":
            return node.textContent;
        case "number":
            return Number(node.textContent);
        case "true":
            return true;
        case "false":
            return false;
        case "null":
            return null;
        case "array":
        case "object": {
            const out = node.nodeName === "array" ? [] : {};
            for (const property of node.children)
                if (property.nodeName === "property" && property.firstElementChild)
                    out[property.getAttribute("id")] = argumentOf(property.firstElementChild, depth + 1);
            return out;
        }
        default:
            return undefined;
        }
    }
    // A call waits (retried every 50 ms, for 10 s at most) until the movie
    // offers its function; calls keep their order.
    let retry = null;
    // The request's function name (empty when it is not a plain name) and
    // its arguments.
    function parseInvoke(request) {
        const invoke = new DOMParser().parseFromString(request, "application/xml").documentElement;
        const name = invoke && invoke.nodeName === "invoke" ? invoke.getAttribute("name") || "" : "";
        if (!/^[A-Za-z_][A-Za-z0-9_]*$/.test(name))
            return { name: "", args: [] };
        const args = [];
        const list = invoke.getElementsByTagName("arguments")[0];
        if (list)
            for (const child of list.children)
                args.push(argumentOf(child, 0));
        return { name: name, args: args };
    }
    // Only a function the movie offers, never one of the page's.
    function offers(element, name) {
        return Object.prototype.hasOwnProperty.call(element, name) && typeof element[name] === "function";
    }
    function flushCalls(element, shown) {
        pendingCalls = pendingCalls.filter((call) => call.movie >= shown);
        while (pendingCalls.length && pendingCalls[0].movie === shown) {
            const call = pendingCalls[0];
            const { name, args } = parseInvoke(call.request);
            if (!name) {
                pendingCalls.shift();
                continue;
            }
            if (!offers(element, name)) {
                if (++call.tries > 200) {
                    pendingCalls.shift();
                    continue;
                }
                if (!retry)
                    retry = setTimeout(() => {
                        retry = null;
                        if (player === element && movie === shown)
                            flushCalls(element, shown);
                    }, 50);
                return;
            }
            pendingCalls.shift();
            try {
                element[name](...args);
            } catch (error) {
                // The movie's failure is its own.
            }
        }
    }

    window.kesto = {
        call(request, movieId) {
            pendingCalls.push({ request: String(request), movie: movieId, tries: 0 });
            if (player && movie === movieId && player.kestoStarted)
                flushCalls(player, movieId);
        },
        // A call whose answer the host waits for: carried out now when the
        // movie has started, nothing waits before it and the movie offers
        // the function, and its return value given back as the host reads
        // a reply ("<true/>", "<object>...</object>"); otherwise it waits
        // its turn as any call and nothing is given back (null), as for a
        // function that fails.
        callNow(request, movieId) {
            const text = String(request);
            if (player && movie === movieId && player.kestoStarted) {
                flushCalls(player, movieId);
                const { name, args } = parseInvoke(text);
                if (!name)
                    return null;
                if (!pendingCalls.some((call) => call.movie === movieId) && offers(player, name)) {
                    try {
                        return valueXML(player[name](...args), 0);
                    } catch (error) {
                        return null;
                    }
                }
            }
            window.kesto.call(text, movieId);
            return null;
        },
        load(url, play, movieId, key) {
            const id = ++loadCount;
            const shown = movieId;
            movie = movieId;
            dialogKey = String(key || "");
            // A load still on its way is dropped with its player: a second
            // load into a player that is still starting leaves it blank, and
            // the first movie's metadata would be taken for the second's.
            if (player && player.kestoLoading) {
                player.remove();
                player = null;
            }
            const element = ensurePlayer();
            element.kestoLoading = true;
            element.kestoPanicked = false;
            element.kestoStarted = false;
            const metadata = () => {
                element.kestoLoading = false;
                if (id !== loadCount)
                    return;
                const m = element.ruffle().metadata || {};
                bridge.loaded(shown, m.width || 0, m.height || 0, m.numFrames || 0, m.frameRate || 0);
                afterFrames(2, () => {
                    if (id !== loadCount)
                        return;
                    if (play)
                        element.ruffle().resume();
                    afterFrames(2, () => {
                        if (id === loadCount) {
                            bridge.firstFrame(shown);
                            element.kestoStarted = true;
                            flushCalls(element, shown);
                        }
                    });
                });
            };
            element.addEventListener("loadedmetadata", metadata, { once: true });
            // Addresses the movie loads by a relative name are its folder's.
            const base = url.startsWith("kesto:") ? url.substring(0, url.lastIndexOf("/") + 1) : null;
            const options = base ? { url: url, base: base } : { url: url };
            element.ruffle().load(Object.assign({}, config, options)).then(() => {
                element.ruffle().traceObserver = (text) => bridge.trace(shown, String(text));
            }, (error) => {
                element.kestoLoading = false;
                if (id === loadCount)
                    bridge.error(shown, "The movie could not be played: " + error);
            });
        },
        unload() {
            ++loadCount;
            dialogKey = "";
            if (player) {
                player.remove();
                player = null;
            }
        },
        // Each step a menu item by its place and caption: [position, caption].
        // The menu offers no Rewind on the first frame, where there is
        // nothing to rewind.
        steps(list) {
            for (const [position, caption] of list)
                if (!choose(position, caption) && caption !== "Rewind")
                    return false;
            return true;
        },
        // Plays or stops the movie's timeline (the menu's checked "Play").
        play(wanted) {
            const items = menuItems();
            const item = items[0] && items[0].getAttribute("data-text") === "Play" ? items[0]
                : items.find((each) => each.getAttribute("data-text") === "Play");
            if (!item || item.classList.contains("disabled")) {
                hideMenu();
                return false;
            }
            if (item.classList.contains("checked") === wanted) {
                hideMenu();
                return true;
            }
            item.click();
            return true;
        },
        suspend() {
            if (player)
                player.ruffle().suspend();
        },
        resume() {
            if (player)
                player.ruffle().resume();
        },
    };

    // What a movie in a dialog calls through ExternalInterface (as
    // ExternalInterface.call("xmlui.get", "speed")): the dialog's values,
    // and closing it as accepted or cancelled. Each call waits for the host's
    // answer, so calls keep their order and a value read is the one there
    // now. The host answers only the player of this page and the movie
    // shown; anywhere else nothing happens: get gives undefined, the others
    // false.
    function dialogCall(action, name, value) {
        if (!dialogKey || !movie)
            return null;
        const query = new URLSearchParams();
        if (name !== undefined)
            query.set("name", name === null ? "" : String(name));
        if (value !== undefined)
            query.set("value", value === null ? "" : String(value));
        try {
            const request = new XMLHttpRequest();
            const address = "kesto://player/dialog/" + movie + "/" + dialogKey + "/" + action;
            request.open("GET", address + "?" + query.toString(), false);
            request.send();
            if (request.status !== 0 && request.status !== 200)
                return null;
            return JSON.parse(request.responseText);
        } catch (error) {
            return null;
        }
    }
    const xmlui = {
        accept() {
            const answer = dialogCall("accept");
            return !!(answer && answer.ok);
        },
        cancel() {
            const answer = dialogCall("cancel");
            return !!(answer && answer.ok);
        },
        get(name) {
            const answer = dialogCall("get", name === undefined ? "" : name);
            return answer && answer.ok && typeof answer.value === "string" ? answer.value : undefined;
        },
        set(name, value) {
            const answer = dialogCall("set", name === undefined ? "" : name, value === undefined ? "" : value);
            return !!(answer && answer.ok);
        },
    };
    Object.freeze(xmlui);
    Object.defineProperty(window, "xmlui", { value: xmlui, writable: false, configurable: false });

    // A component's interface movie hands its values to the host
    // (ExternalInterface.call("updateProperties", [name, value, ...])): the
    // arguments as the host reads a call, every text escaped; the host
    // answers only the player of this page and the movie shown.
    function escaped(text) {
        return String(text).replace(/[&<>"']/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&apos;" })[c]);
    }
    function valueXML(value, depth) {
        if (depth > 32)
            return "<null/>";
        if (value === null)
            return "<null/>";
        if (value === undefined)
            return "<undefined/>";
        if (typeof value === "boolean")
            return value ? "<true/>" : "<false/>";
        if (typeof value === "number")
            return "<number>" + (isFinite(value) ? String(value) : "NaN") + "</number>";
        if (typeof value === "string")
            return "<string>" + escaped(value) + "</string>";
        if (Array.isArray(value))
            return "<array>" + value.map((each, i) => '<property id="' + i + '">' + valueXML(each, depth + 1) + "</property>").join("") + "</array>";
        if (typeof value === "object")
            return "<object>" + Object.keys(value).map((key) => '<property id="' + escaped(key) + '">' + valueXML(value[key], depth + 1) + "</property>").join("") + "</object>";
        return "<null/>";
    }
    function hostCall(name, args) {
        if (!dialogKey || !movie)
            return false;
        const request = '<invoke name="' + name + '" returntype="xml"><arguments>' +
            args.map((each) => valueXML(each, 0)).join("") + "</arguments></invoke>";
        try {
            const call = new XMLHttpRequest();
            const address = "kesto://player/call/" + movie + "/" + dialogKey + "/" + name;
            call.open("GET", address + "?request=" + encodeURIComponent(request), false);
            call.send();
            if (call.status !== 0 && call.status !== 200)
                return false;
            const answer = JSON.parse(call.responseText);
            return !!(answer && answer.ok);
        } catch (error) {
            return false;
        }
    }
    Object.defineProperty(window, "updateProperties", {
        value: function (...args) { return hostCall("updateProperties", args); },
        writable: false,
        configurable: false,
    });

    // The movie's uncaught errors go to the host as its errors, with their
    // text; the log line itself goes on as before.
    for (const level of ["log", "error", "warn"]) {
        const write = console[level].bind(console);
        console[level] = function (...args) {
            const error = uncaughtErrorOf(args);
            if (error !== null && bridge && player)
                bridge.error(movie, error);
            return write(...args);
        };
    }

    new QWebChannel(qt.webChannelTransport, (channel) => {
        bridge = channel.objects.bridge;
        bridge.ready();
    });
});
