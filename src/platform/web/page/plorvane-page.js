// The page around the program (plorvane.js): its settings from the address
// or from the browser's storage, the opening picture, Start and the end of a
// run. Loaded before plorvane.js, which takes its hooks from `Module`.
'use strict';

var STORAGE_KEY = 'plorvane.settings';
// The page's own names that are not kept with the settings.
var NOT_KEPT = ['run'];

var page = {
  ready: false,
  running: false,
  wentFullScreen: false,
  query: '',    // the settings in use, as a query without '?'
  seed: null,   // chosen by the page when the settings give none
};

// The pointer's place, known before a run starts: a still pointer that the
// show's layer appears under does not count as a move.
window.addEventListener('mousemove', function (e) {
  window.plorvanePointer = { x: Math.round(e.clientX), y: Math.round(e.clientY) };
}, true);

function $(id) { return document.getElementById(id); }

function params(query) { return new URLSearchParams(query); }

function keptQuery(query) {
  var p = params(query);
  NOT_KEPT.forEach(function (name) { p.delete(name); });
  return p.toString();
}

// The address's settings when it has any, else the kept ones.
function startingQuery() {
  var fromAddress = location.search.replace(/^\?/, '');
  if (fromAddress) return fromAddress;
  try { return localStorage.getItem(STORAGE_KEY) || ''; } catch (e) { return ''; }
}

// The query with a seed: the page's own when the settings give none, so that
// Start shows first the picture that the page shows.
function withSeed(query) {
  var p = params(query);
  if (!p.has('seed') || p.get('seed') === '') {
    p.delete('seed');
    if (page.seed === null) page.seed = String(Math.floor(Math.random() * 4294967296));
    p.set('seed', page.seed);
  }
  return p.toString();
}

function call(name, types, args) { return Module.ccall(name, 'string', types, args); }

function showErrors(lines) {
  var box = $('error');
  box.textContent = lines.length ? 'Not used: ' + lines.join('\n') : '';
  box.hidden = lines.length === 0;
}

function fillForm(query) {
  var p = params(query);
  var form = $('settings');
  Array.prototype.forEach.call(form.elements, function (el) {
    if (!el.name) return;
    if (el.type === 'checkbox') el.checked = p.get(el.name) === '1' || p.get(el.name) === '';
    else el.value = p.has(el.name) ? p.get(el.name) : '';
  });
  $('link').href = '?' + keptQuery(query);
}

function formQuery() {
  var p = new URLSearchParams();
  Array.prototype.forEach.call($('settings').elements, function (el) {
    if (!el.name) return;
    if (el.type === 'checkbox') { if (el.checked) p.set(el.name, '1'); }
    else if (el.value.trim() !== '') p.set(el.name, el.value.trim());
  });
  return p.toString();
}

// The opening picture, at the size the canvas is shown at.
function drawPicture() {
  var canvas = $('picture');
  var width = Math.max(1, Math.min(960, Math.floor(canvas.parentNode.clientWidth || 800)));
  var height = Math.max(1, Math.round(width * 9 / 16));
  var errors = call('plorvane_settings_errors', ['string'], [page.query]);
  var lines = errors ? errors.split('\n') : [];
  var failed = call('plorvane_draw_picture', ['string', 'string', 'number', 'number'],
                    [withSeed(page.query), 'picture', width, height]);
  if (failed) lines.push(failed);
  showErrors(lines);
  window.plorvanePictureDrawn = performance.now();
}

function apply(query) {
  page.query = query;
  page.seed = null;
  fillForm(query);
  drawPicture();
}

// The drifting shape is drawn onto the form's canvas at each frame: in
// Chromium that costs a little less than moving a canvas of its own over it
// (bench/web_measure.sh); window.PLORVANE_SPRITE_ELEMENT chooses the other.
function startShow() {
  if (!page.ready || page.running) return;
  page.running = true;
  var failed = call('plorvane_start_show', ['string', 'number'],
                    [withSeed(page.query), window.PLORVANE_SPRITE_ELEMENT ? 0 : 1]);
  if (failed) {
    page.running = false;
    showErrors([failed]);
    leaveFullScreen();
  }
}

function leaveFullScreen() {
  if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().catch(function () {});
}

// Start: full screen first (it needs the click), then the run at the new
// size; where the browser refuses full screen, the run fills the window.
function start() {
  if (!page.ready || page.running) return;
  var root = document.documentElement;
  if (!root.requestFullscreen) { startShow(); return; }
  root.requestFullscreen().then(function () {
    page.wentFullScreen = true;
    startShow();
  }, function () { startShow(); });
}

document.addEventListener('fullscreenchange', function () {
  // Leaving full screen (the browser's own key for it) ends the run.
  if (!document.fullscreenElement && page.running && page.wentFullScreen) Module._plorvane_end_show();
});

var Module = {
  onRuntimeInitialized: function () {
    page.ready = true;
    apply(startingQuery());
    if (params(location.search).get('run') === '1') startShow();
  },
  // The run ended: the page is back, with a new picture for the next Start
  // unless the settings fix the seed.
  onShowEnded: function () {
    page.running = false;
    page.wentFullScreen = false;
    leaveFullScreen();
    page.seed = null;
    drawPicture();
    $('start').focus();
  },
  onReport: function (line) { showErrors([line]); },
};

$('start').addEventListener('click', start);
$('settings').addEventListener('submit', function (e) {
  e.preventDefault();
  var query = formQuery();
  try { localStorage.setItem(STORAGE_KEY, query); } catch (err) { /* storage may be off */ }
  history.replaceState(null, '', query ? '?' + query : location.pathname);
  apply(query);
});
$('defaults').addEventListener('click', function () {
  try { localStorage.removeItem(STORAGE_KEY); } catch (err) { /* storage may be off */ }
  history.replaceState(null, '', location.pathname);
  apply('');
});
