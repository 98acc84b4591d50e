/**
 * What is wrong with a field's text, under it; the field names it as its
 * description. It is said as it appears, when the user has moved on from
 * the field: a block added to a live region is what the engine tells the
 * accessibility bus of.
 */
export function FieldMessage({ id, message }: { id: string; message: string | null }) {
  return (
    <div aria-live="polite">
      {message !== null && (
        <p id={id} className="mt-1 text-xs text-rose-300">
          {message}
        </p>
      )}
    </div>
  );
}
