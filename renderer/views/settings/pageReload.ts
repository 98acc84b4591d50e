// Reloading the main window's page after an import, so that every store
// starts again from the stored document. Its own module so tests can stand in.
export function reloadPage(): void {
  window.location.reload();
}
