// A "live" dot that dims or brightens each time fresh figures land (`beat`
// changes), in the same repaint as the figures themselves. Without a GPU the
// desktop web view repaints the whole window for every change on screen, so
// a dot blinking on a timer or a CSS animation of its own would cost the
// idle page far more than its figures do.
import { useState, type CSSProperties } from 'react';

export function PulseDot({ beat, style }: { beat: unknown; style?: CSSProperties }) {
  const [seen, setSeen] = useState(beat);
  const [dim, setDim] = useState(false);
  if (seen !== beat) {
    setSeen(beat);
    setDim(!dim);
  }
  return <span className="dot" data-dim={dim} style={{ ...style, opacity: dim ? 0.35 : 1 }} />;
}
