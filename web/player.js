// Plays a replay that the page carries: the arena drawn pixel for pixel as the program draws
// it, a timeline, and a panel per robot. window.varkonix lets a test (or a curious reader) ask
// what is shown.
"use strict";

(function () {
  // Positions in the replay are thousandths of an arena unit.
  const unit = 1000;
  // A full state every this many ticks: seeking applies at most this many lines.
  const keyframe_every = 32;
  const base_ticks_per_second = 25;
  const speeds = [0.125, 0.25, 0.5, 1, 2, 4, 8, 16, 32, 64];
  const arena_pi = 3.1415926535;

  // --- Reading -------------------------------------------------------------------------------

  async function unpack(base64) {
    const raw = atob(base64.trim());
    const bytes = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
    return await unpack_bytes(bytes);
  }

  // A replay file's bytes (gzip).
  async function unpack_bytes(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("gzip"));
    return await new Response(stream).text();
  }

  function parse(text) {
    const lines = text.split("\n").filter((line) => line.length > 0).map((line) => JSON.parse(line));
    const header = lines[0];
    if (header.format !== "varkonix-replay") throw new Error("not a replay");
    let end = null;
    const ticks = [];
    for (const line of lines.slice(1)) {
      if (line.end !== undefined) end = line;
      else ticks.push(line);
    }
    return { header, ticks, end };
  }

  function empty_state(count) {
    const robots = [];
    for (let r = 0; r < count; ++r)
      robots.push({ x: 0, y: 0, h: 0, tu: 0, sp: 0, a: 0, ht: 0, l: 0, sa: 0, sd: 0, v: {} });
    return { tick: -1, robots, missiles: new Map() };
  }

  function copy_state(s) {
    return { tick: s.tick, robots: s.robots.map((r) => ({ ...r, v: { ...r.v } })), missiles: new Map(s.missiles) };
  }

  // One line on top of the state of the tick before it.
  function apply(state, line) {
    state.tick = line.t;
    for (const [number, c] of Object.entries(line.r || {})) {
      const robot = state.robots[number - 1];
      if (c.x !== undefined) robot.x = c.x;
      if (c.y !== undefined) robot.y = c.y;
      if (c.dx !== undefined) robot.x += c.dx;
      if (c.dy !== undefined) robot.y += c.dy;
      for (const key of ["h", "tu", "sp", "a", "ht", "l", "sa", "sd"])
        if (c[key] !== undefined) robot[key] = c[key];
      // Variables by letter, from version 2 on.
      if (c.v !== undefined) Object.assign(robot.v, c.v);
    }
    for (const e of line.e || []) {
      if (e.k === "burst") state.missiles.delete(e.r + "," + e.slot);
      if (e.k === "launch") state.missiles.set(e.r + "," + e.slot, [e.x, e.y]);
    }
    for (const [r, slot, dx, dy] of line.m || []) {
      const key = r + "," + slot;
      const at = state.missiles.get(key);
      state.missiles.set(key, [at[0] + dx, at[1] + dy]);
    }
  }

  class Timeline {
    constructor(replay) {
      this.ticks = replay.ticks;
      this.keyframes = [];
      const state = empty_state(replay.header.robots.length);
      // Each robot's armor and heat at every tick, for its chart.
      this.armor = state.robots.map(() => []);
      this.heat = state.robots.map(() => []);
      this.ticks.forEach((line, i) => {
        apply(state, line);
        if (i % keyframe_every === 0) this.keyframes.push(copy_state(state));
        state.robots.forEach((robot, r) => {
          this.armor[r].push(robot.a);
          this.heat[r].push(robot.ht);
        });
      });
      this.last = this.ticks.length - 1;
    }
    // The state after tick t (line t is tick t: tick 0 is the start).
    state_at(t) {
      t = Math.max(0, Math.min(this.last, t));
      const k = Math.floor(t / keyframe_every);
      const state = copy_state(this.keyframes[k]);
      for (let i = k * keyframe_every + 1; i <= t; ++i) apply(state, this.ticks[i]);
      return state;
    }
    events_at(t) {
      return (this.ticks[t] && this.ticks[t].e) || [];
    }
  }

  // --- Drawing, as the program's graphics library draws ---------------------------------------

  // Halves away from zero, as the program rounds.
  function round(v) {
    return v < 0 ? -Math.round(-v) : Math.round(v);
  }

  class Screen {
    constructor(width, height, max_color) {
      this.width = width;
      this.height = height;
      this.max_x = width - 1;
      this.max_y = height - 1;
      this.max_color = max_color;
      this.colors = max_color + 1;
      this.pixels = new Uint8Array(width * height);
      this.color = 0;
      this.full_viewport();
    }
    clear() {
      this.pixels.fill(0);
    }
    viewport(left, top, right, bottom) {
      this.vp = { left, top, right: Math.min(right, this.max_x), bottom: Math.min(bottom, this.max_y) };
    }
    full_viewport() {
      this.viewport(0, 0, this.max_x, this.max_y);
    }
    mode_color(c) {
      return c & (this.colors - 1);
    }
    set_color(c) {
      this.color = this.mode_color(c);
    }
    // The arena's colours: small palettes draw everything that is not black in their brightest.
    set_draw_color(c) {
      if (c > this.max_color) c = this.max_color;
      if (this.max_color < 7 && c !== 0) c = this.max_color;
      this.set_color(c);
    }
    plot(x, y, color) {
      const sx = x + this.vp.left;
      const sy = y + this.vp.top;
      const v = this.vp;
      if (sx < v.left || sx > v.right || sy < v.top || sy > v.bottom) return;
      this.pixels[sy * this.width + sx] = color;
    }
    line(x1, y1, x2, y2, color = this.color) {
      let x = x1;
      let y = y1;
      const dx = Math.abs(x2 - x1);
      const dy = -Math.abs(y2 - y1);
      const step_x = x1 < x2 ? 1 : -1;
      const step_y = y1 < y2 ? 1 : -1;
      let error = dx + dy;
      for (;;) {
        this.plot(x, y, color);
        if (x === x2 && y === y2) break;
        const twice = 2 * error;
        if (twice >= dy) {
          error += dy;
          x += step_x;
        }
        if (twice <= dx) {
          error += dx;
          y += step_y;
        }
      }
    }
    rectangle(x1, y1, x2, y2) {
      this.line(x1, y1, x2, y1);
      this.line(x2, y1, x2, y2);
      this.line(x2, y2, x1, y2);
      this.line(x1, y2, x1, y1);
    }
    bar(x1, y1, x2, y2, color) {
      for (let y = Math.min(y1, y2); y <= Math.max(y1, y2); ++y)
        for (let x = Math.min(x1, x2); x <= Math.max(x1, x2); ++x) this.plot(x, y, color);
    }
    circle(x, y, radius) {
      const aspect = (4 * this.height) / (3 * this.width);
      this.ellipse(x, y, radius, round(radius * aspect));
    }
    ellipse(x, y, rx, ry) {
      if (rx < 0 || ry < 0) return;
      if (rx === 0 || ry === 0) return this.line(x - rx, y - ry, x + rx, y + ry);
      const plot4 = (px, py) => {
        this.plot(x + px, y + py, this.color);
        this.plot(x - px, y + py, this.color);
        this.plot(x + px, y - py, this.color);
        this.plot(x - px, y - py, this.color);
      };
      // Whole numbers all the way: the products stay far below 2^53.
      const a2 = rx * rx;
      const b2 = ry * ry;
      let dx = 0;
      let dy = ry;
      let d = 4 * b2 - 4 * a2 * ry + a2;
      while (b2 * dx < a2 * dy) {
        plot4(dx, dy);
        ++dx;
        if (d < 0) {
          d += 4 * b2 * (2 * dx + 1);
        } else {
          --dy;
          d += 4 * b2 * (2 * dx + 1) - 8 * a2 * dy;
        }
      }
      d = b2 * (2 * dx + 1) * (2 * dx + 1) + 4 * a2 * (dy - 1) * (dy - 1) - 4 * a2 * b2;
      while (dy >= 0) {
        plot4(dx, dy);
        --dy;
        if (d > 0) {
          d += 4 * a2 * (1 - 2 * dy);
        } else {
          ++dx;
          d += 8 * b2 * dx + 4 * a2 * (1 - 2 * dy);
        }
      }
    }
  }

  // The arena of the game on a Screen: frame, robots, bars and missiles, as the program draws
  // the whole picture of a moment; then the explosions and beams of the tick over it.
  class Arena {
    constructor(screen, settings) {
      this.s = screen;
      this.bars = settings.bars;
      this.width = 0.75 * screen.width;
      this.height = screen.height;
    }
    // An arena point (thousandths) as a pixel relative to the arena viewport.
    to_screen(x, y) {
      return [
        Math.trunc(0.025 * this.width + (x / unit / 1000) * (0.95 * this.width)),
        Math.trunc(0.025 * this.height + (y / unit / 1000) * (0.95 * this.height)),
      ];
    }
    arena_viewport() {
      this.s.viewport(1, 1, Math.trunc(this.width) - 1, this.s.max_y - 1);
    }
    corner(p, angle, factor) {
      const a = (angle / 180) * arena_pi;
      return [p[0] + round(Math.sin(a) * this.width * factor), p[1] + round(-Math.cos(a) * this.height * factor)];
    }
    bar_column(r) {
      return round((1 - 0.02 * r) * this.s.width);
    }
    draw_bar(column, height, color) {
      const s = this.s;
      s.full_viewport();
      s.set_color(0);
      s.line(column, 0, column, 100);
      s.set_draw_color(color);
      s.line(column, 100 - Math.max(height, 0), column, 100);
      this.arena_viewport();
    }
    draw_robot(r, robot) {
      const s = this.s;
      const p = this.to_screen(robot.x, robot.y);
      const ex = round(0.02 * this.width);
      const ey = round(0.02 * this.height);
      s.bar(p[0] - ex, p[1] - ey, p[0] + ex, p[1] + ey, s.mode_color(0));
      const nose = this.corner(p, robot.h, 1 / 65);
      const left = this.corner(p, robot.h + 130, 0.01);
      const right = this.corner(p, robot.h - 130, 0.01);
      s.set_draw_color(r + 1);
      s.line(nose[0], nose[1], left[0], left[1]);
      s.line(left[0], left[1], right[0], right[1]);
      s.line(right[0], right[1], nose[0], nose[1]);
      if (this.bars) {
        const column = this.bar_column(r);
        this.draw_bar(column, robot.a, r + 1);
        this.draw_bar(column + 2, Math.trunc(robot.ht / 5), 9);
      }
    }
    draw(state) {
      const s = this.s;
      s.full_viewport();
      s.clear();
      s.set_color(1);
      s.rectangle(0, 0, Math.trunc(this.width), s.max_y);
      this.arena_viewport();
      state.robots.forEach((robot, i) => {
        if (robot.a > 0) this.draw_robot(i + 1, robot);
      });
      for (const [x, y] of state.missiles.values()) {
        const p = this.to_screen(x, y);
        s.plot(p[0], p[1], s.mode_color(s.max_color));
      }
    }
    rings(x, y, rings, spacing, color) {
      const s = this.s;
      s.set_draw_color(color);
      const c = this.to_screen(x, y);
      for (let n = 1; n <= rings; ++n) s.circle(c[0], c[1], round(((spacing * n) / 1000) * s.width * 0.75 * 0.95));
    }
    // What the game shows for an instant within the tick: beams, bursts and destructions.
    draw_effects(events, state) {
      const s = this.s;
      for (const e of events) {
        if (e.k === "laser") {
          s.set_draw_color(9);
          const from = this.to_screen(e.x0, e.y0);
          const to = this.to_screen(e.x, e.y);
          s.line(from[0], from[1], to[0], to[1]);
          this.rings(e.x, e.y, 4, 7, 2);
        } else if (e.k === "burst") {
          this.rings(e.x, e.y, 4, 8, 12);
        } else if (e.k === "destroyed") {
          const robot = state.robots[e.r - 1];
          this.rings(robot.x, robot.y, 7, 7, 14);
        }
      }
    }
  }

  function paint(canvas, screen, palette) {
    const context = canvas.getContext("2d");
    const image = context.createImageData(screen.width, screen.height);
    const rgb = palette.map((hex) => [1, 3, 5].map((i) => parseInt(hex.substr(i, 2), 16)));
    for (let i = 0; i < screen.pixels.length; ++i) {
      const c = rgb[screen.pixels[i]];
      image.data[4 * i] = c[0];
      image.data[4 * i + 1] = c[1];
      image.data[4 * i + 2] = c[2];
      image.data[4 * i + 3] = 255;
    }
    context.putImageData(image, 0, 0);
  }

  // --- The page ------------------------------------------------------------------------------

  // Where each name goes beside its robot, as the window places them (src/display/label_places):
  // the first of four places, right or left and above or below, that stays inside `area` and
  // overlaps no name placed before it, else the one that overlaps least, moved inside.
  function label_places(anchors, area, gap_x, above, below) {
    const placed = [];
    const overlap = (a, b) =>
      Math.max(0, Math.min(a.right, b.right) - Math.max(a.left, b.left)) *
      Math.max(0, Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top));
    const inside = (box) => {
      const b = { ...box };
      const shift = (low, high, from, to) => {
        if (b[high] > to) { b[low] -= b[high] - to; b[high] = to; }
        if (b[low] < from) { b[high] += from - b[low]; b[low] = from; }
      };
      shift("left", "right", area.left, area.right);
      shift("top", "bottom", area.top, area.bottom);
      return b;
    };
    for (const a of anchors) {
      const candidates = [
        { left: a.x + gap_x, top: a.y - above },
        { left: a.x + gap_x, top: a.y + below },
        { left: a.x - gap_x - a.width, top: a.y - above },
        { left: a.x - gap_x - a.width, top: a.y + below },
      ];
      let best = null;
      let least = Infinity;
      for (const c of candidates) {
        const wanted = { ...c, right: c.left + a.width, bottom: c.top + a.height };
        const box = inside(wanted);
        let cost = box.left !== wanted.left || box.top !== wanted.top ? 1 : 0;
        for (const other of placed) cost += overlap(box, other);
        if (cost < least) {
          least = cost;
          best = box;
        }
        if (cost === 0) break;
      }
      placed.push(best);
    }
    return placed;
  }

  // An event of the tick in words, robots by number and name.
  function event_text(e, robots) {
    const who = (r) => "#" + r + " " + robots[r - 1].name;
    switch (e.k) {
      case "hit": {
        const by = e.by ? " by " + who(e.by) : "";
        return who(e.r) + " hit" + by + " (" + e.cause + "): " + e.lost + " armor lost, " + e.armor + " left";
      }
      case "destroyed":
        return who(e.r) + " destroyed";
      case "launch":
        return who(e.r) + " launches missile " + e.slot;
      case "burst":
        return "missile " + e.slot + " of " + who(e.r) + " bursts";
      case "laser":
        return who(e.r) + " fires the laser";
      default:
        return e.k;
    }
  }

  function element(tag, attributes = {}, text = "") {
    const e = document.createElement(tag);
    for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, v);
    if (text) e.textContent = text;
    return e;
  }

  class Player {
    // `signal` ends the page's listeners when another replay takes its place.
    constructor(replay, signal) {
      this.signal = signal;
      this.replay = replay;
      this.header = replay.header;
      this.timeline = new Timeline(replay);
      const sc = this.header.screen;
      this.screen = new Screen(sc.width, sc.height, sc.max_color);
      this.arena = new Arena(this.screen, this.header.settings);
      this.tick = 0;
      this.playing = false;
      this.speed_index = speeds.indexOf(1);
      this.labels = false;
      document.getElementById("show-labels").checked = false;
      this.sources = this.header.robots.map((r) => r.source.split("\n"));
      this.canvas = document.getElementById("arena");
      this.overlay = document.getElementById("labels");
      this.canvas.width = sc.width;
      this.canvas.height = sc.height;
      this.set_display_size(null);
      this.build_controls();
      this.build_panels();
      this.show(0);
      this.show_linked_tick();
      this.linked = true;
    }

    // #t=N in the address: tick N.
    show_linked_tick() {
      const match = /^#t=(\d+)$/.exec(window.location.hash);
      if (match && Number(match[1]) !== this.tick) this.show(Number(match[1]));
    }

    // The arena at `width` CSS pixels wide, 4:3 as the game's screen; null fits the window.
    set_display_size(width) {
      const margin = window.innerWidth <= 600 ? 16 : 40;
      const fit = Math.max(160, Math.min(960, window.innerWidth - margin));
      const w = width || fit;
      const h = Math.round((w * 3) / 4);
      for (const c of [this.canvas, this.overlay]) {
        c.style.width = w + "px";
        c.style.height = h + "px";
      }
      this.overlay.width = w * (window.devicePixelRatio || 1);
      this.overlay.height = h * (window.devicePixelRatio || 1);
      this.draw_labels();
    }

    build_controls() {
      const seek = document.getElementById("seek");
      seek.max = this.timeline.last;
      seek.addEventListener("input", () => this.show(Number(seek.value)), { signal: this.signal });
      document.getElementById("play").addEventListener("click", () => this.toggle_play(), { signal: this.signal });
      document.getElementById("back").addEventListener("click", () => this.step(-1), { signal: this.signal });
      document.getElementById("forward").addEventListener("click", () => this.step(1), { signal: this.signal });
      document.getElementById("faster").addEventListener("click", () => this.change_speed(1), { signal: this.signal });
      document.getElementById("slower").addEventListener("click", () => this.change_speed(-1), { signal: this.signal });
      this.canvas.addEventListener("click", (event) => {
        const r = this.robot_at(event);
        if (r) this.select(r);
      }, { signal: this.signal });
      const box = document.getElementById("show-labels");
      box.addEventListener("change", () => this.set_labels(box.checked), { signal: this.signal });
      const markers = document.getElementById("markers");
      markers.replaceChildren();
      const last = Math.max(1, this.timeline.last);
      this.timeline.ticks.forEach((line) => {
        for (const e of line.e || []) {
          if (e.k !== "destroyed") continue;
          const robot = this.header.robots[e.r - 1];
          const mark = element("div", { class: "marker", title: robot.name + " destroyed, tick " + line.t });
          mark.style.left = (100 * line.t) / last + "%";
          mark.style.background = robot.rgb;
          mark.dataset.tick = line.t;
          mark.dataset.robot = e.r;
          markers.appendChild(mark);
        }
      });
      document.addEventListener("keydown", (event) => this.key(event), { signal: this.signal });
      window.addEventListener("resize", () => this.set_display_size(null), { signal: this.signal });
      window.addEventListener("hashchange", () => this.show_linked_tick(), { signal: this.signal });
      const end = this.replay.end;
      const result = document.getElementById("result");
      if (end) {
        const names = end.survivors.map((r) => this.header.robots[r - 1].name);
        const how = end.end === "over" ? "" : " (cut short)";
        result.textContent =
          "Match " + this.header.match + ", seed " + this.header.seed + ": " + end.ticks + " ticks" + how +
          (names.length === 1 ? "; " + names[0] + " wins" : names.length ? "; left standing: " + names.join(", ") : "; nobody left");
      }
    }

    build_panels() {
      const box = document.getElementById("robots");
      box.replaceChildren();
      this.panels = this.header.robots.map((robot) => {
        const panel = element("div", { class: "robot", "data-robot": robot.number });
        panel.style.borderLeftColor = robot.rgb;
        const title = element("h2", {}, "#" + robot.number + " " + robot.name);
        title.style.color = robot.rgb;
        const figures = element("div", { class: "figures" });
        const variables = element("div", { class: "variables" });
        const chart = element("canvas", { class: "history", width: 300, height: 40,
          title: "armor (the robot's colour) and heat (blue) over the match; click to go there" });
        chart.addEventListener("click", (event) => {
          const box = chart.getBoundingClientRect();
          this.pause();
          this.show(Math.round(((event.clientX - box.left) / box.width) * this.timeline.last));
        }, { signal: this.signal });
        const source = element("div", { class: "source" });
        panel.append(title, figures, variables, chart, source);
        panel.addEventListener("click", (event) => {
          if (event.target !== chart) this.select(robot.number);
        }, { signal: this.signal });
        box.appendChild(panel);
        return { panel, figures, variables, chart, source };
      });
    }

    key(event) {
      if (event.target instanceof HTMLInputElement && event.target.type !== "range" && event.target.type !== "checkbox") return;
      // Keys typed into an editor or a text box beside the player are theirs.
      if (event.target.isContentEditable || event.target instanceof HTMLTextAreaElement || event.target instanceof HTMLSelectElement) return;
      const k = event.key;
      if (k === " ") this.toggle_play();
      else if (k === "." || k === "ArrowRight") this.step(1);
      else if (k === "," || k === "ArrowLeft") this.step(-1);
      else if (k === "+") this.change_speed(1);
      else if (k === "-") this.change_speed(-1);
      else if (k === "l" || k === "L") this.set_labels(!this.labels);
      else return;
      event.preventDefault();
    }

    toggle_play() {
      if (this.playing) return this.pause();
      if (this.tick >= this.timeline.last) this.show(0);
      this.playing = true;
      document.getElementById("play").textContent = "Pause";
      this.started = performance.now();
      this.started_tick = this.tick;
      const frame = (now) => {
        if (!this.playing) return;
        const rate = base_ticks_per_second * speeds[this.speed_index];
        const t = this.started_tick + Math.floor(((now - this.started) / 1000) * rate);
        if (t !== this.tick) this.show(Math.min(t, this.timeline.last));
        if (this.tick >= this.timeline.last) return this.pause();
        requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
    }
    pause() {
      this.playing = false;
      document.getElementById("play").textContent = "Play";
    }
    step(n) {
      this.pause();
      this.show(this.tick + n);
    }
    change_speed(n) {
      this.speed_index = Math.max(0, Math.min(speeds.length - 1, this.speed_index + n));
      document.getElementById("speed").textContent = speeds[this.speed_index] + "\u00d7";
      this.started = performance.now();
      this.started_tick = this.tick;
    }
    set_labels(on) {
      this.labels = on;
      document.getElementById("show-labels").checked = on;
      this.draw_labels();
    }

    show(t) {
      this.tick = Math.max(0, Math.min(this.timeline.last, t));
      this.state = this.timeline.state_at(this.tick);
      this.arena.draw(this.state);
      this.arena.draw_effects(this.timeline.events_at(this.tick), this.state);
      paint(this.canvas, this.screen, this.header.screen.palette);
      document.getElementById("seek").value = this.tick;
      document.getElementById("tick").textContent = "tick " + this.tick + " / " + this.timeline.last;
      this.update_panels();
      this.update_events();
      this.draw_labels();
      // The address names the tick shown, to be sent or kept (#t=236).
      if (this.linked) history.replaceState(null, "", "#t=" + this.tick);
    }

    update_events() {
      const list = document.getElementById("events");
      list.replaceChildren();
      for (const e of this.timeline.events_at(this.tick))
        list.appendChild(element("li", { "data-kind": e.k }, event_text(e, this.header.robots)));
    }

    // Armor and heat over the whole match, the tick shown as a line.
    draw_history(i) {
      const canvas = this.panels[i].chart;
      const c = canvas.getContext("2d");
      const w = canvas.width;
      const h = canvas.height;
      const last = Math.max(1, this.timeline.last);
      c.clearRect(0, 0, w, h);
      const series = (values, top, color) => {
        c.strokeStyle = color;
        c.beginPath();
        values.forEach((v, t) => {
          const x = (t / last) * (w - 1);
          const y = h - 1 - (Math.max(0, Math.min(top, v)) / top) * (h - 2);
          if (t === 0) c.moveTo(x, y);
          else c.lineTo(x, y);
        });
        c.stroke();
      };
      series(this.timeline.heat[i], 500, "#5577ff");
      series(this.timeline.armor[i], 100, this.header.robots[i].rgb);
      c.fillStyle = "#ddd";
      c.fillRect((this.tick / last) * (w - 1), 0, 1, h);
    }

    // A robot clicked, in the arena or on its panel: its panel marked and brought into view.
    select(number) {
      this.selected = this.selected === number ? 0 : number;
      this.panels.forEach((p, i) => p.panel.classList.toggle("selected", i + 1 === this.selected));
      if (this.selected) this.panels[this.selected - 1].panel.scrollIntoView({ block: "nearest" });
      this.draw_labels();
    }

    // The live robot nearest a click on the arena, within a few pixels of the picture.
    robot_at(event) {
      const box = this.canvas.getBoundingClientRect();
      const px = ((event.clientX - box.left) / box.width) * this.screen.width;
      const py = ((event.clientY - box.top) / box.height) * this.screen.height;
      let best = 0;
      let nearest = 12;
      this.state.robots.forEach((robot, i) => {
        if (robot.a <= 0) return;
        const p = this.arena.to_screen(robot.x, robot.y);
        const d = Math.hypot(p[0] + 1 - px, p[1] + 1 - py);
        if (d < nearest) {
          nearest = d;
          best = i + 1;
        }
      });
      return best;
    }

    update_panels() {
      this.state.robots.forEach((robot, i) => {
        this.draw_history(i);
        const p = this.panels[i];
        const alive = robot.a > 0;
        p.panel.classList.toggle("wreck", !alive);
        p.figures.textContent = alive
          ? "armor " + robot.a + "  heat " + robot.ht + "  speed " + robot.sp + "  heading " + robot.h
          : "destroyed";
        p.figures.dataset.armor = robot.a;
        p.figures.dataset.heat = robot.ht;
        // A version 1 replay has no variables; those at 0 are left out.
        const set = Object.entries(robot.v).filter(([, value]) => value !== 0);
        p.variables.textContent = this.header.version < 2
          ? "variables: not in this replay"
          : set.length ? set.map(([letter, value]) => letter + "=" + value).join(" ") : "variables all 0";
        const lines = this.sources[i];
        const now = robot.l;
        const from = Math.max(1, Math.min(now - 3, lines.length - 7));
        p.source.replaceChildren();
        for (let n = from; n < from + 7 && n <= lines.length; ++n) {
          const row = element("div", n === now ? { class: "now" } : {});
          row.append(element("span", { class: "number" }, String(n)), document.createTextNode(lines[n - 1] || ""));
          p.source.appendChild(row);
        }
        p.source.dataset.line = now;
      });
    }

    // Names, turrets and scan arcs over the picture, never in it.
    draw_labels() {
      if (!this.overlay || !this.state) return;
      const c = this.overlay.getContext("2d");
      c.setTransform(1, 0, 0, 1, 0, 0);
      c.clearRect(0, 0, this.overlay.width, this.overlay.height);
      const scale_x = this.overlay.width / this.screen.width;
      const scale_y = this.overlay.height / this.screen.height;
      // The robot selected: a ring round it, labels or not.
      const chosen = this.selected ? this.state.robots[this.selected - 1] : null;
      if (chosen && chosen.a > 0) {
        const p = this.arena.to_screen(chosen.x, chosen.y);
        c.strokeStyle = this.header.robots[this.selected - 1].rgb;
        c.lineWidth = 2 * (window.devicePixelRatio || 1);
        c.beginPath();
        c.arc((p[0] + 1.5) * scale_x, (p[1] + 1.5) * scale_y, 14 * (window.devicePixelRatio || 1), 0, 2 * Math.PI);
        c.stroke();
      }
      if (!this.labels) return;
      const per_unit_x = (0.95 * this.arena.width) / 1000;
      const per_unit_y = (0.95 * this.arena.height) / 1000;
      const ratio = window.devicePixelRatio || 1;
      const font_px = Math.round(12 * ratio);
      c.font = font_px + "px system-ui, sans-serif";
      c.lineWidth = ratio;
      c.textBaseline = "top";
      const names = [];
      this.state.robots.forEach((robot, i) => {
        if (robot.a <= 0) return;
        const info = this.header.robots[i];
        const p = this.arena.to_screen(robot.x, robot.y);
        const x = (p[0] + 1.5) * scale_x;
        const y = (p[1] + 1.5) * scale_y;
        const turret = (robot.tu / 180) * Math.PI;
        const reach = robot.sd < 2000 ? robot.sd : 150;
        const dx = Math.sin(turret) * reach * per_unit_x * scale_x;
        const dy = -Math.cos(turret) * reach * per_unit_y * scale_y;
        c.strokeStyle = info.rgb;
        c.fillStyle = info.rgb;
        // The scan arc: the turret's direction, as wide as the robot's arc either side.
        const arc = (robot.sa / 180) * Math.PI;
        c.globalAlpha = 0.25;
        c.beginPath();
        c.moveTo(x, y);
        for (let k = -8; k <= 8; ++k) {
          const a = turret + (arc * k) / 8;
          c.lineTo(x + Math.sin(a) * reach * per_unit_x * scale_x, y - Math.cos(a) * reach * per_unit_y * scale_y);
        }
        c.closePath();
        c.fill();
        c.globalAlpha = 1;
        c.beginPath();
        c.moveTo(x, y);
        c.lineTo(x + dx, y + dy);
        c.stroke();
        names.push({ x, y, width: c.measureText(info.name).width, height: font_px, name: info.name, rgb: info.rgb });
      });
      // Inside the arena's frame, apart from each other.
      const area = { left: scale_x, top: scale_y, right: (this.arena.width - 1) * scale_x, bottom: (this.screen.height - 1) * scale_y };
      const places = label_places(names, area, 8 * ratio, 16 * ratio, 4 * ratio);
      names.forEach((n, i) => {
        c.fillStyle = n.rgb;
        c.fillText(n.name, places[i].left, places[i].top);
      });
      this.label_boxes = places;
    }

    // What the page shows, for tests: positions in thousandths as the replay has them.
    shown() {
      return {
        tick: this.tick,
        playing: this.playing,
        speed: speeds[this.speed_index],
        labels: this.labels,
        selected: this.selected || 0,
        label_boxes: this.labels ? (this.label_boxes || []).map((b) => ({ ...b })) : [],
        label_area: { width: this.arena.width * (this.overlay.width / this.screen.width), height: this.overlay.height },
        robots: this.state.robots.map((r, i) => ({
          number: i + 1,
          name: this.header.robots[i].name,
          x: r.x,
          y: r.y,
          heading: r.h,
          turret: r.tu,
          speed: r.sp,
          armor: r.a,
          heat: r.ht,
          line: r.l,
          variables: { ...r.v },
        })),
        feed: [...document.querySelectorAll("#events li")].map((li) => li.textContent),
        events: this.timeline.events_at(this.tick).map((e) => e.k),
        missiles: [...this.state.missiles.entries()].map(([k, v]) => k.split(",").map(Number).concat(v)),
      };
    }
  }

  let player = null;
  let listeners = null;

  function play_replay(replay) {
    if (listeners) listeners.abort();
    if (player) player.pause();
    listeners = new AbortController();
    player = new Player(replay, listeners.signal);
    document.title = replay.header.robots.map((r) => r.name).join(" vs ") + ", match " + replay.header.match + ", seed " + replay.header.seed;
    document.querySelector("header h1").textContent = document.title;
    return player;
  }

  // A .vxr file dropped on the page, or chosen, takes the place of the replay shown.
  async function open_file(file) {
    const result = document.getElementById("result");
    try {
      play_replay(parse(await unpack_bytes(await file.arrayBuffer())));
    } catch (error) {
      result.textContent = file.name + " cannot be shown: " + error.message;
    }
  }

  function accept_files() {
    document.addEventListener("dragover", (event) => event.preventDefault());
    document.addEventListener("drop", (event) => {
      event.preventDefault();
      const file = event.dataTransfer && event.dataTransfer.files[0];
      if (file) open_file(file);
    });
    const chooser = document.getElementById("open");
    chooser.addEventListener("change", () => {
      if (chooser.files[0]) open_file(chooser.files[0]);
    });
  }

  async function start() {
    accept_files();
    const data = document.getElementById("replay-data").textContent.trim();
    // A page without a replay of its own is given one by script (play).
    if (data) play_replay(parse(await unpack(data)));
    return {
      // A replay file's bytes (gzip) shown in place of the one shown.
      play: async (bytes) => {
        play_replay(parse(await unpack_bytes(bytes)));
      },
      get ticks() {
        return player.timeline.last;
      },
      get header() {
        return player.header;
      },
      seek: (t) => player.show(t),
      shown: () => player.shown(),
      set_display_size: (w) => player.set_display_size(w),
      markers: () => [...document.querySelectorAll(".marker")].map((m) => ({ tick: Number(m.dataset.tick), robot: Number(m.dataset.robot) })),
    };
  }

  window.varkonix = { ready: start() };
  window.varkonix.ready.then(
    (api) => Object.defineProperties(window.varkonix, Object.getOwnPropertyDescriptors(api)),
    (error) => {
      document.getElementById("result").textContent = "This replay cannot be shown: " + error.message;
    },
  );
})();
