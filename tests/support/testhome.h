#pragma once

// Points HOME and the XDG folders into the build tree and selects the offscreen platform, so that no
// test reads or writes the real user's settings, cache or desktop and no test opens a real window or
// browser. Called first thing in every test main.
void UseTestHome();
