import * as AlertDialogPrimitive from "@radix-ui/react-alert-dialog";
import type { VariantProps } from "class-variance-authority";
import type { ComponentProps } from "react";
import { buttonVariants } from "@/components/ui/button";
import { centredBoxMotion, overlayClasses } from "@/components/ui/dialog";
import { cn } from "@/lib/utils";

type ButtonLook = VariantProps<typeof buttonVariants>;

export function AlertDialog(props: ComponentProps<typeof AlertDialogPrimitive.Root>) {
  return <AlertDialogPrimitive.Root {...props} data-slot="alert-dialog" />;
}

export function AlertDialogTrigger(props: ComponentProps<typeof AlertDialogPrimitive.Trigger>) {
  return <AlertDialogPrimitive.Trigger {...props} data-slot="alert-dialog-trigger" />;
}

export function AlertDialogOverlay({ className, ...props }: ComponentProps<typeof AlertDialogPrimitive.Overlay>) {
  return (
    <AlertDialogPrimitive.Overlay className={cn(overlayClasses, className)} {...props} data-slot="alert-dialog-overlay" />
  );
}

export function AlertDialogContent({ className, ...props }: ComponentProps<typeof AlertDialogPrimitive.Content>) {
  return (
    <AlertDialogPrimitive.Portal data-slot="alert-dialog-portal">
      <AlertDialogOverlay />
      <AlertDialogPrimitive.Content
        className={cn(
          "fixed top-1/2 left-1/2 z-50 grid w-full max-w-xs -translate-x-1/2 -translate-y-1/2 gap-3 rounded-lg bg-popover p-4 text-popover-foreground ring-1 ring-foreground/10 sm:max-w-sm",
          centredBoxMotion,
          className,
        )}
        {...props}
        data-slot="alert-dialog-content"
      />
    </AlertDialogPrimitive.Portal>
  );
}

export function AlertDialogHeader({ className, ...props }: ComponentProps<"div">) {
  return (
    <div className={cn("flex flex-col gap-1 text-center sm:text-left", className)} {...props} data-slot="alert-dialog-header" />
  );
}

export function AlertDialogFooter({ className, ...props }: ComponentProps<"div">) {
  return (
    <div
      className={cn("flex flex-col-reverse gap-2 sm:flex-row sm:justify-end", className)}
      {...props}
      data-slot="alert-dialog-footer"
    />
  );
}

export function AlertDialogTitle({ className, ...props }: ComponentProps<typeof AlertDialogPrimitive.Title>) {
  return (
    <AlertDialogPrimitive.Title className={cn("text-sm font-medium", className)} {...props} data-slot="alert-dialog-title" />
  );
}

export function AlertDialogDescription({ className, ...props }: ComponentProps<typeof AlertDialogPrimitive.Description>) {
  return (
    <AlertDialogPrimitive.Description
      className={cn("text-xs/relaxed text-balance text-muted-foreground", className)}
      {...props}
      data-slot="alert-dialog-description"
    />
  );
}

export function AlertDialogAction({
  className,
  variant = "default",
  size = "default",
  ...props
}: ComponentProps<typeof AlertDialogPrimitive.Action> & ButtonLook) {
  return (
    <AlertDialogPrimitive.Action
      data-variant={variant}
      data-size={size}
      className={cn(buttonVariants({ variant, size }), className)}
      {...props}
      data-slot="alert-dialog-action"
    />
  );
}

export function AlertDialogCancel({
  className,
  size = "default",
  ...props
}: ComponentProps<typeof AlertDialogPrimitive.Cancel> & Pick<ButtonLook, "size">) {
  return (
    <AlertDialogPrimitive.Cancel
      data-variant="outline"
      data-size={size}
      className={cn(buttonVariants({ variant: "outline", size }), className)}
      {...props}
      data-slot="alert-dialog-cancel"
    />
  );
}
