// A "live" dot that dims and brightens. Flipped by a slow timer rather than a
// CSS animation: the desktop web view repaints the whole window for every
// animation frame (about a quarter of a core without a GPU), while a class
// change costs one repaint per flip.
import { useEffect, useState, type CSSProperties } from 'react';

const FLIP_MS = 800;

export function PulseDot({ style }: { style?: CSSProperties }) {
  const [dim, setDim] = useState(false);
  useEffect(() => {
    const timer = window.setInterval(() => setDim((value) => !value), FLIP_MS);
    return () => window.clearInterval(timer);
  }, []);
  return <span className="dot" style={{ ...style, opacity: dim ? 0.35 : 1 }} />;
}
