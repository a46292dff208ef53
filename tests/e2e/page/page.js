// Stand-in page: shows the window label and the role the label gives it.
const label = window.__KIVO__ ? window.__KIVO__.label : 'main';
document.getElementById('label').textContent = label;
document.getElementById('role').textContent = label.startsWith('live-display') ? 'display' : 'main';
