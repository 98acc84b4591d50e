import { useEffect, type CSSProperties } from "react";
import { startBackgroundCanvas } from "./backgroundCanvas";
import { watchBackgroundMotion } from "./backgroundMotion";
import {
  backgroundStepsPerSecond,
  smallLayerTargets,
  softLayerStepsPerSecond,
  softLayerTargets,
  stepBackgroundMotion,
} from "./backgroundSteps";
import { windowBridge } from "../host/bridges";

export const bubbleCount = 12;

/** Bubble i: spread across the width, sized in four steps, each already under way. */
export function bubbleStyle(index: number): CSSProperties {
  return {
    left: `${4 + 8 * index}%`,
    width: `${8 + 4 * (index % 4)}px`,
    animationDuration: `${Number((16 + 1.7 * index).toFixed(1))}s`,
    animationDelay: `${Number((-1.4 * index).toFixed(1))}s`,
  };
}

const bubbleStyles = Array.from({ length: bubbleCount }, (_, index) => bubbleStyle(index));

const grainStyle: CSSProperties = {
  backgroundImage: "radial-gradient(rgba(255, 255, 255, 0.8) 1px, transparent 0)",
  backgroundSize: "24px 24px",
};

/**
 * The animated layer behind everything. It holds the layers of every theme;
 * the stylesheet shows those of the theme in force (by the document
 * element's theme attribute), so a theme switch needs no render here.
 */
export function MeshBackground() {
  useEffect(() => {
    const stopWatching = watchBackgroundMotion();
    // Drawn in software, the motion moves in steps, and the soft layers are
    // drawn on the canvas at a fraction of the pixels after each of theirs.
    const software = windowBridge.isSoftwareRendering();
    const canvas = software ? startBackgroundCanvas() : null;
    const stopStepping = software
      ? stepBackgroundMotion(window, [
          {
            targets: softLayerTargets,
            stepsPerSecond: softLayerStepsPerSecond,
            afterStep: canvas?.paint,
          },
          { targets: smallLayerTargets, stepsPerSecond: backgroundStepsPerSecond },
        ])
      : undefined;
    return () => {
      stopStepping?.();
      canvas?.stop();
      stopWatching();
    };
  }, []);

  return (
    <div className="mesh-background fixed inset-0 pointer-events-none overflow-hidden z-0">
      <div
        className="mesh-background-base absolute inset-0 opacity-80 transition-opacity duration-700"
        style={{ background: "var(--mesh-gradient)" }}
      />
      <div
        className="mesh-blob absolute top-[-10%] left-[-5%] w-[min(35vw,420px)] aspect-square rounded-full blur-[100px] animate-blob-float"
        style={{ backgroundColor: "var(--mesh-blob-1)" }}
      />
      <div
        className="mesh-blob absolute top-[40%] right-[-10%] w-[min(40vw,480px)] aspect-square rounded-full blur-[110px] animate-blob-spin"
        style={{ backgroundColor: "var(--mesh-blob-2)" }}
      />
      <div
        className="mesh-blob absolute bottom-[-10%] left-[25%] w-[min(32vw,380px)] aspect-square rounded-full blur-[90px] animate-blob-float"
        style={{ backgroundColor: "var(--mesh-blob-3)" }}
      />
      {/* Holds the base, the blobs and the grain where the page is drawn in software. */}
      <canvas className="mesh-background-canvas" aria-hidden="true" />
      <div className="aero-sky" />
      <div className="aero-cloud aero-cloud-one" />
      <div className="aero-cloud aero-cloud-two" />
      <div className="aero-hills" />
      <div className="aero-bubbles" aria-hidden="true">
        {bubbleStyles.map((style, index) => (
          <i key={index} style={style} />
        ))}
      </div>
      <div className="aero-flare aero-flare-one" />
      <div className="aero-flare aero-flare-two" />
      <div
        className="mesh-grain absolute inset-0 opacity-[0.035] mix-blend-overlay"
        style={grainStyle}
      />
    </div>
  );
}
