// The page's side of the bridge. Called once per page with this window's boot values;
// the invocation key stays inside this closure.
function (boot) {
  'use strict';
  if (window.__KIVO__) return;
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.kivo;
  if (!channel) return;
  const key = boot.key;

  const failureText = (error) =>
    error && typeof error.message === 'string' ? error.message : String(error);
  // The native side sends each failure as a JSON string, so that no character is lost.
  const failureMessage = (error) => {
    const text = failureText(error);
    try {
      const message = JSON.parse(text);
      if (typeof message === 'string') return message;
    } catch (ignored) {
      // a failure of the web view itself, as it stands
    }
    return text;
  };

  // Raw bytes (an ArrayBuffer or a view of one) travel as such, not as a JSON object.
  const bytesOf = (args) => {
    if (args instanceof ArrayBuffer) return new Uint8Array(args);
    if (ArrayBuffer.isView(args)) return new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
    return null;
  };

  const invoke = (cmd, args) => {
    const message = { key, cmd: String(cmd) };
    const bytes = bytesOf(args);
    if (bytes) {
      let hex = '';
      for (const byte of bytes) hex += (byte < 16 ? '0' : '') + byte.toString(16);
      message.bytes = hex;
    } else {
      try {
        message.args = JSON.stringify(args === undefined || args === null ? {} : args);
      } catch (error) {
        return Promise.reject(failureText(error));
      }
    }
    return channel.postMessage(message).then(
      (answer) => JSON.parse(answer),
      (error) => { throw failureMessage(error); });
  };

  const handlers = new Map();
  let nextHandler = 1;

  // The handler is in place before the subscription is made, so no event slips between
  // the native side registering it and the promise resolving here.
  const listen = (event, handler) => {
    const id = nextHandler++;
    handlers.set(id, handler);
    return invoke('event|listen', { event, handler: id }).then(
      () => () => {
        if (!handlers.delete(id)) return Promise.resolve();
        return invoke('event|unlisten', { event, handler: id });
      },
      (error) => { handlers.delete(id); throw error; });
  };

  const deliver = (message) => {
    const handler = handlers.get(message.handler);
    if (!handler) return;
    try {
      handler({ event: message.event, id: message.handler, payload: message.payload });
    } catch (error) {
      console.error(error);
    }
  };

  // The shell asks this when the window manager closes the window; the page says whether
  // work would be lost, or 'question-open' while it asks a question of its own (the close is
  // then dropped, so that one question is on screen at a time). A probe that fails counts as a yes.
  let unsavedChanges = () => false;
  const hasUnsavedChanges = () => {
    try {
      const answer = unsavedChanges();
      return answer === 'question-open' ? answer : answer !== false;
    } catch (error) {
      console.error(error);
      return true;
    }
  };

  const api = {
    label: boot.label,
    invoke,
    listen,
    emit: (event, payload) => invoke('event|emit', { event, payload: payload === undefined ? null : payload }),
    emitTo: (target, event, payload) =>
      invoke('event|emit_to', { target, event, payload: payload === undefined ? null : payload }),
    openUrl: (url) => invoke('opener|open_url', { url: String(url) }),
    message: (message, options) => {
      const o = options || {};
      return invoke('dialog|message', {
        message: String(message), title: o.title, kind: o.kind, buttons: o.buttons,
      });
    },
    answerUnsavedChanges: (probe) => { unsavedChanges = typeof probe === 'function' ? probe : () => false; },
  };
  Object.defineProperty(api, '_deliver', { value: deliver });
  Object.defineProperty(api, '_unsavedChanges', { value: hasUnsavedChanges });
  Object.defineProperty(window, '__KIVO__', { value: Object.freeze(api), writable: false, configurable: false });
}
