// Imported by main.tsx before any other module of the page, so the request
// for the stored document leaves while the rest of the page is evaluated.
import { requestDocument } from "./requestDocument";

requestDocument();
