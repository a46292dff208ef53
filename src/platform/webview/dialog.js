// alert shows a native message box and returns at once; confirm answers later, as a promise.
(() => {
  window.alert = (message) => {
    window.__KIVO__.message(message === undefined ? '' : String(message)).catch((error) => console.error(error));
  };
  window.confirm = (message) =>
    window.__KIVO__.message(message === undefined ? '' : String(message), { buttons: 'ok-cancel' });
})();
