// Runs before the game's main: the player's files live in the browser's
// IndexedDB, mounted at /persistent (platform/game_folders_web.cpp names the
// same folder), and main waits until what an earlier visit kept is read
// back.
Module.preRun = Module.preRun || [];
Module.preRun.push(function mountPlayerStorage() {
  FS.mkdir("/persistent");
  FS.mount(IDBFS, {}, "/persistent");
  addRunDependency("player-storage");
  FS.syncfs(true, function (error) {
    if (error) {
      // A browser that keeps nothing (a private window) still plays; the
      // player's files then last as long as the page.
      err("The player files kept by the browser could not be read: " + error);
    }
    removeRunDependency("player-storage");
  });
});
