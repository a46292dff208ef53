// Stand-in page: shows the window label, and marks the display role the way the real page does.
const label = window.__KIVO__ ? window.__KIVO__.label : 'main';
const root = document.createElement('main');
root.dataset.slot = label.startsWith('live-display') ? 'live-display' : 'main-window';
root.textContent = label;
document.body.appendChild(root);
