// The browser build as a player meets it: the page from a web server of its
// own, in Debian's headless Chromium. The logo fades in out of black, a new
// player types a name and reaches the main menu, and after a reload of the
// page the settings written then are still there (the player's files live
// in the browser's storage) and the game goes straight to the main menu;
// leaving it saves both settings files and the page says the game ended.
// Keeps its screenshots.
// Usage: node page_test.mjs PAGE_FOLDER SCREENSHOT_FOLDER
import { createServer } from "node:http";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { extname, join, normalize } from "node:path";
import { createRequire } from "node:module";
import { inflateSync } from "node:zlib";

// puppeteer-core lies in the folder page_test.sh installed it into, outside
// the tree.
const puppeteer = createRequire(join(process.env.VANTORIX_NODE_MODULES, "x"))("puppeteer-core");

const [pageFolder, shots] = process.argv.slice(2);
mkdirSync(shots, { recursive: true });

function fail(what) {
  console.error(`FAILED: ${what}`);
  process.exit(1);
}

// A plain static server: .wasm must come as application/wasm for the
// browser to compile it while it arrives.
const types = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
};
const server = createServer((request, response) => {
  const name = new URL(request.url, "http://page").pathname;
  const file = normalize(join(pageFolder, name === "/" ? "index.html" : name));
  if (!file.startsWith(normalize(pageFolder))) {
    response.writeHead(403).end();
    return;
  }
  try {
    const body = readFileSync(file);
    response.writeHead(200, { "Content-Type": types[extname(file)] || "application/octet-stream" });
    response.end(body);
  } catch {
    response.writeHead(404).end();
  }
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const address = `http://127.0.0.1:${server.address().port}/`;

// The screenshots are PNG files of 8-bit RGB or RGBA rows: the mean
// brightness of a part of one, 0 to 1, is all the test reads of them.
function meanBrightness(png, left, top, width, height) {
  let offset = 8;
  let header = null;
  const data = [];
  while (offset < png.length) {
    const length = png.readUInt32BE(offset);
    const type = png.toString("latin1", offset + 4, offset + 8);
    const chunk = png.subarray(offset + 8, offset + 8 + length);
    if (type === "IHDR") header = { width: chunk.readUInt32BE(0), depth: chunk[8], color: chunk[9] };
    if (type === "IDAT") data.push(chunk);
    offset += 12 + length;
  }
  if (!header || header.depth !== 8 || (header.color !== 2 && header.color !== 6))
    fail("a screenshot that is not 8-bit RGB or RGBA");
  const channels = header.color === 6 ? 4 : 3;
  const stride = header.width * channels;
  const raw = inflateSync(Buffer.concat(data));
  const rows = [];
  let previous = Buffer.alloc(stride);
  for (let y = 0; y * (stride + 1) < raw.length; ++y) {
    const filter = raw[y * (stride + 1)];
    const row = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? row[i - channels] : 0;
      const b = previous[i];
      const c = i >= channels ? previous[i - channels] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[i] = (row[i] + add) & 255;
    }
    rows.push(row);
    previous = row;
  }
  let sum = 0;
  for (let y = top; y < top + height; ++y)
    for (let x = left; x < left + width; ++x) {
      const p = x * channels;
      sum += (rows[y][p] + rows[y][p + 1] + rows[y][p + 2]) / 3;
    }
  return sum / (width * height * 255);
}

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  headless: true,
  args: [
    "--no-sandbox",
    // WebGL without a graphics card: Chromium's software GL, asked for by
    // name since it is otherwise refused.
    "--enable-unsafe-swiftshader",
    "--use-angle=swiftshader",
    // The game's sound starts without a key press first.
    "--autoplay-policy=no-user-gesture-required",
  ],
});
const problems = [];
let finished = false;
async function end(code) {
  finished = true;
  await browser.close();
  server.close();
  process.exit(code);
}
// The whole test is bounded: a page that hangs fails rather than waits.
setTimeout(() => {
  if (!finished) {
    console.error("FAILED: the test took longer than five minutes");
    end(1);
  }
}, 300_000).unref();

try {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 600 });
  page.on("console", (message) => console.log(`page: ${message.text()}`));
  page.on("pageerror", (error) => problems.push(String(error)));

  const shot = async (name) => {
    const png = Buffer.from(await page.screenshot({ type: "png" }));
    writeFileSync(join(shots, `${name}.png`), png);
    return png;
  };
  const waitFor = async (what, seconds, test) => {
    const limit = Date.now() + seconds * 1000;
    while (Date.now() < limit) {
      if (problems.length > 0) fail(`${what}: the page failed: ${problems.join("; ")}`);
      if (await test()) return;
      await new Promise((resolve) => setTimeout(resolve, 250));
    }
    fail(what);
  };
  const running = () => page.evaluate(() => typeof Module !== "undefined" && Module.calledRun === true);
  // The logo's middle, and the main menu's column of buttons on the right.
  const logoIn = async (name) => meanBrightness(await shot(name), 200, 180, 400, 240) > 0.08;
  const menuUp = async (name) => meanBrightness(await shot(name), 575, 270, 200, 260) > 0.12;
  const playerFiles = () =>
    page.evaluate(() => {
      try {
        return Module.FS.readdir("/persistent/vantorix").filter((name) => !name.startsWith("."));
      } catch {
        return [];
      }
    });

  await page.goto(address, { waitUntil: "load" });
  await waitFor("the game's start", 120, running);
  const start = meanBrightness(await shot("01_logo_start"), 200, 180, 400, 240);
  await waitFor("the logo", 60, () => logoIn("02_logo"));
  console.log(`logo area brightness: ${start.toFixed(3)} at the start, then above 0.08`);
  if (start > 0.05) fail(`the logo did not fade in out of black (${start})`);

  // A new player: past the logo, the name entry (the night sky and its
  // panel); the name, then the menu.
  await page.keyboard.press("Escape");
  await page.keyboard.press("Enter");
  const namePanelUp = async () => {
    const png = await shot("03_name");
    return meanBrightness(png, 10, 40, 120, 80) > 0.03 && meanBrightness(png, 370, 280, 400, 120) > 0.05;
  };
  await waitFor("the name entry", 60, namePanelUp);
  await page.keyboard.type("Tester", { delay: 80 });
  await shot("04_name_typed");
  await page.keyboard.press("Enter");
  await waitFor("the settings in the player's folder", 30, async () =>
    (await playerFiles()).includes("Config.cfg"));
  await waitFor("the main menu", 60, () => menuUp("05_menu"));
  // The copy into the browser's storage runs in the background.
  await waitFor("the player's files kept by the browser", 30, () =>
    page.evaluate(() => !Module.playerFilesFlushing));
  const before = await playerFiles();

  // A new visit: the files come back from the browser's storage, and the
  // known player goes past the logo straight to the main menu.
  await page.reload({ waitUntil: "load" });
  await waitFor("the game's start after the reload", 120, running);
  const after = await playerFiles();
  console.log(`player's files: ${before.join(" ")}; after the reload: ${after.join(" ")}`);
  for (const name of before) if (!after.includes(name)) fail(`${name} was not kept across the reload`);
  await waitFor("the logo after the reload", 60, () => logoIn("06_logo_again"));
  await page.keyboard.press("Escape");
  await page.keyboard.press("Enter");
  await waitFor("the main menu after the reload", 60, () => menuUp("07_menu_again"));

  // Leaving: Escape asks, Enter answers yes; the game saves both settings
  // files, the browser keeps them, and the page says the game has ended.
  await page.keyboard.press("Escape");
  await waitFor("the exit question", 20, async () =>
    meanBrightness(await shot("08_exit"), 370, 270, 300, 200) > 0.08);
  await new Promise((resolve) => setTimeout(resolve, 1000));
  await page.keyboard.press("Enter");
  await waitFor("the page's word that the game ended", 30, () =>
    page.evaluate(() => document.getElementById("status").textContent.includes("ended")));
  await shot("09_ended");
  await waitFor("both settings files after the exit", 30, async () => {
    const files = await playerFiles();
    return files.includes("Config.cfg") && files.includes("Configdat.cfg");
  });
  await waitFor("the settings kept by the browser after the exit", 30, () =>
    page.evaluate(() => !Module.playerFilesFlushing));
  if (problems.length > 0) fail(`the page failed: ${problems.join("; ")}`);
  console.log("logo, name entry, main menu and exit seen; the settings kept across a reload");
  await end(0);
} catch (error) {
  console.error(`FAILED: ${error.stack || error}`);
  await end(1);
}
