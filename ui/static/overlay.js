document.getElementById('t').textContent = (typeof window.__TINKERLY_OVERLAY === 'string' && window.__TINKERLY_OVERLAY !== '') ? window.__TINKERLY_OVERLAY : 'Tinkerly is working.';
