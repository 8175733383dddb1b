// The game's sound effects through Web Audio: the samples come from the game's own synthesis
// (the module's sushi_effect_samples), made into buffers once the browser lets a page play
// sound, which is after the first touch or key. Effects asked for before that are not heard.
export class Sound {
  constructor(exports, memory) {
    this.exports = exports;
    this.memory = memory;
    this.context = null;
    this.buffers = [];
  }

  // Called from the first pointer down or key press (a user gesture).
  unlock() {
    if (this.context) {
      if (this.context.state === "suspended") this.context.resume();
      return;
    }
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    try {
      this.context = new Context();
    } catch (e) {
      console.error(`sound: no audio context (${e.message}); playing silently`);
      return;
    }
    const rate = this.context.sampleRate;
    const count = this.exports.sushi_effect_count();
    for (let i = 0; i < count; i++) {
      const at = this.exports.sushi_effect_samples(i, rate);
      const length = this.exports.sushi_effect_length();
      const samples = new Int16Array(this.memory.buffer, at, length);
      const buffer = this.context.createBuffer(1, Math.max(1, length), rate);
      const channel = buffer.getChannelData(0);
      for (let s = 0; s < length; s++) channel[s] = samples[s] / 32768;
      this.buffers[i] = buffer;
    }
  }

  play(effect, volume) {
    const buffer = this.buffers[effect];
    if (!this.context || !buffer || this.context.state !== "running") return;
    const source = this.context.createBufferSource();
    source.buffer = buffer;
    const gain = this.context.createGain();
    gain.gain.value = Math.max(0, Math.min(1, volume));
    source.connect(gain).connect(this.context.destination);
    source.start();
  }

  // The page was hidden: no sound keeps a hidden tab's audio running.
  suspend(hidden) {
    if (!this.context) return;
    if (hidden) this.context.suspend();
    else this.context.resume();
  }
}
