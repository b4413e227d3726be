// The robots of the page: the samples it carries, and the user's own robots and edits kept in
// the browser's storage (nothing leaves the browser).
import { name_pattern } from "./config.js";

const key = "varkonix.playground.robots";

export class Robots {
  constructor(samples, storage) {
    this.samples = samples;  // name -> source
    this.storage = storage;
    this.own = this.load();  // name -> source: the user's robots and edited samples
  }

  load() {
    try {
      const kept = JSON.parse(this.storage.getItem(key) || "{}");
      const own = {};
      for (const [name, source] of Object.entries(kept))
        if (name_pattern.test(name) && typeof source === "string") own[name] = source;
      return own;
    } catch {
      return {};
    }
  }

  // False when the browser refused to keep them (storage full or switched off).
  save() {
    try {
      this.storage.setItem(key, JSON.stringify(this.own));
      return true;
    } catch {
      return false;
    }
  }

  // The samples first, in their order, then the user's robots by name.
  names() {
    const samples = Object.keys(this.samples);
    const own = Object.keys(this.own).filter((n) => !(n in this.samples)).sort();
    return [...samples, ...own];
  }

  has(name) {
    return name in this.own || name in this.samples;
  }

  source(name) {
    return name in this.own ? this.own[name] : this.samples[name];
  }

  is_sample(name) {
    return name in this.samples;
  }

  // A sample whose text differs from the one the page carries.
  changed(name) {
    return this.is_sample(name) && name in this.own && this.own[name] !== this.samples[name];
  }

  put(name, source) {
    if (this.is_sample(name) && source === this.samples[name]) delete this.own[name];
    else this.own[name] = source;
    return this.save();
  }

  // A sample goes back to its own text; the user's robot is gone.
  remove(name) {
    delete this.own[name];
    return this.save();
  }
}

// The name a robot file gives its robot ("Sniper.VX": Sniper), or "" when it gives none the
// game can take.
export function name_of_file(file_name) {
  const name = file_name.replace(/\.vx$/i, "");
  return name !== file_name && name_pattern.test(name) ? name : "";
}
