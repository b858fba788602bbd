// Runs before the first paint: root attributes the style sheet keys off.
(function () {
  var root = document.documentElement;
  var ua = navigator.userAgent || '';
  var os = /iPhone|iPad|iPod/.test(ua) ? 'ios'
    : /Android/.test(ua) ? 'android'
    : /Windows/.test(ua) ? 'windows'
    : /Mac/.test(ua) ? 'macos'
    : 'linux';
  try {
    var forced = new URLSearchParams(location.search).get('os');
    if (forced === 'windows' || forced === 'macos' || forced === 'linux' || forced === 'android' || forced === 'ios') os = forced;
  } catch (e) { /* keep the agent's answer */ }
  var phone = os === 'android' || os === 'ios';
  root.setAttribute('data-os', os);
  if (phone) root.setAttribute('data-phone', '');

  var stored = null;
  try { stored = localStorage.getItem('tinkerly.theme'); } catch (e) { stored = null; }
  var dark = stored === 'dark' || (stored !== 'light' && window.matchMedia && matchMedia('(prefers-color-scheme: dark)').matches);
  root.setAttribute('data-theme', dark ? 'dark' : 'light');

  if (window.__TINKERLY_IPC__ && !phone && os !== 'linux') root.setAttribute('data-material', '');

  window.addEventListener('keydown', function (e) {
    if (e.key === 'Tab' || e.key.indexOf('Arrow') === 0) root.setAttribute('data-kbd', '');
  }, true);
  window.addEventListener('pointerdown', function () { root.removeAttribute('data-kbd'); }, true);

  if (os === 'ios' && window.visualViewport) {
    var vv = window.visualViewport;
    var track = function () {
      var h = Math.max(0, Math.round(window.innerHeight - vv.height - vv.offsetTop));
      root.style.setProperty('--keyboard', h + 'px');
    };
    vv.addEventListener('resize', track);
    vv.addEventListener('scroll', track);
  }
})();
