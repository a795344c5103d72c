'use strict';
// What the browser tests share: the page served by Python's static server
// on 127.0.0.1, Debian's Chromium driven headless, and the native
// recorder run in a scratch folder beside the show's data.
const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
let chromium;
try {
  ({ chromium } = require('playwright-core'));
} catch {
  throw new Error('playwright-core is missing: `make web` installs the npm packages into build/npm');
}

const CHROMIUM_FLAGS = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-dev-shm-usage',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];

// The page's folder and the native tools, from the command line.
function options() {
  const [web, record, show] = process.argv.slice(2);
  if (!web || !record || !show) throw new Error('usage: node TEST WEB_DIR THEKROVA_RECORD SHOW_DIR');
  if (!fs.existsSync(path.join(web, 'index.html'))) {
    throw new Error(`${web} holds no page: build it with \`make web\``);
  }
  return { web, record, show };
}

function serve(dir) {
  const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', dir],
    { stdio: ['ignore', 'pipe', 'ignore'] });
  return new Promise((resolve, reject) => {
    let said = '';
    server.stdout.on('data', (chunk) => {
      said += chunk;
      const port = /port (\d+)/.exec(said);
      if (port) resolve({ url: `http://127.0.0.1:${port[1]}/`, stop: () => server.kill() });
    });
    server.on('exit', (code) => reject(new Error(`the static server ended with status ${code}`)));
  });
}

// Chromium on a fresh profile, headless; the page at the served folder.
async function withPage(dir, viewport, body) {
  const server = await serve(dir);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'thekrova-chromium-'));
  let context;
  try {
    context = await chromium.launchPersistentContext(profile, {
      executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
      headless: true,
      args: CHROMIUM_FLAGS,
      viewport,
    });
    const page = context.pages()[0] || await context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await body(page, server.url, errors);
  } finally {
    if (context) await context.close();
    server.stop();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// Runs thekrova-record in a scratch folder that holds the show's data;
// gives the folder.
function recordNatively(record, show, args) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'thekrova-native-'));
  for (const name of ['THEKROVA.ZOL', 'VUZUROZA.VI']) fs.symlinkSync(path.join(show, name), path.join(work, name));
  execFileSync(record, args, { cwd: work, stdio: ['ignore', 'ignore', 'inherit'] });
  return work;
}

module.exports = { options, withPage, recordNatively };
