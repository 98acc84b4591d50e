/** @type {import('tailwindcss').Config} */
export default {
  content: ["./index.html", "./{root,views,kit,state,host,model}/**/*.{ts,tsx}"],
  theme: {
    extend: {
      fontFamily: {
        sans: ['"Plus Jakarta Sans"', "Inter", "system-ui", "-apple-system", "sans-serif"],
        // The desktop's monospace face (DejaVu Sans Mono, which the package
        // depends on, is the default one) and never a typewriter face: the
        // stock stack asks for "Courier New" first, and fontconfig stands a
        // Courier clone in for it. Named first so that the list is not the
        // lone generic, which the engine sizes at its smaller fixed size.
        mono: ['"DejaVu Sans Mono"', "monospace"],
      },
      borderRadius: {
        glass: "20px",
        "glass-sm": "14px",
      },
      // The keyframes live in root/styles/keyframes.css, so they exist even
      // where only the stylesheet's own rules name them.
      animation: {
        "blob-float": "blobFloat 18s ease-in-out infinite alternate",
        "blob-spin": "blobSpin 25s linear infinite",
        "pulse-glow": "pulseGlow 3s ease-in-out infinite",
      },
    },
  },
  plugins: [],
};
