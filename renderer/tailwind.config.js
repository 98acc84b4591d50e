/** @type {import('tailwindcss').Config} */
export default {
  content: ["./index.html", "./{app,data,timer,window,settings,blocker}/**/*.{ts,tsx}"],
  theme: {
    extend: {},
  },
  plugins: [],
};
